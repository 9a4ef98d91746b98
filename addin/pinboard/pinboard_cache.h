#pragma once

#include <cstdint>
#include <unordered_map>

#include "addin/pinboard/cached_value.h"
#include "addin/pinboard/pinboard_request.h"
#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// The result cache: what one server has answered, kept until Excel closes. Any thread may call it.
class PinboardCache {
 public:
  // Null when no such request has been answered.
  ResultBlock Find(const PinboardRequest& request) const;

  // Each replaces an earlier answer. An integer comes back as a number.
  void StoreInt(const PinboardRequest& request, int32_t number) { StoreNumber(request, number); }
  void StoreNumber(const PinboardRequest& request, double number) { Store(request, number); }
  void StoreString(const PinboardRequest& request, std::wstring text) {
    Store(request, std::move(text));
  }

 private:
  // The answers of one request hash, by key. There may be thousands, so the keys are hashed too.
  using PinboardCacheBucket = std::unordered_map<std::string, CachedValue>;

  void Store(const PinboardRequest& request, CachedValue value);

  mutable SlimLock lock_;
  std::unordered_map<uint32_t, PinboardCacheBucket> buckets_;
};

// Answers a request about no product at all, or one whose answer is in the cache. True when it did.
bool Pinboard_AnswerShortCircuit(const PinboardCache& cache, PinboardRequest& request);

}  // namespace quorvanta
