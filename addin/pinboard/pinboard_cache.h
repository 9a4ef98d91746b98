#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "addin/pinboard/cached_value.h"
#include "addin/pinboard/pinboard_request.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/sync/thread_stripe.h"

namespace quorvanta {

// The result cache: what one server has answered, kept until Excel closes. Any thread may call it.
class PinboardCache {
 public:
  // Null when no such request has been answered.
  ResultBlock Find(const PinboardRequest& request) const;

  // Replaces an earlier answer.
  void Store(const PinboardRequest& request, CachedValue value);

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };

  // The answers of one request hash, by key. There may be thousands, so the keys are hashed too.
  using PinboardCacheBucket =
      std::unordered_map<std::string, CachedValue, KeyHash, std::equal_to<>>;

  // Calculation threads look answers up all the time, so the cache is split by request hash, and
  // calls for different cells seldom take the same lock.
  struct alignas(kCacheLine) Shard {
    mutable SlimLock lock;
    std::unordered_map<uint32_t, PinboardCacheBucket> buckets;
  };
  static constexpr size_t kShardCount = 64;

  static size_t ShardOf(uint32_t hash) { return hash % kShardCount; }

  std::array<Shard, kShardCount> shards_;
};

// An integer comes back as a number.
void PinboardCache_StoreInt(PinboardCache& cache, const PinboardRequest& request, int32_t number);
void PinboardCache_StoreNumber(PinboardCache& cache, const PinboardRequest& request, double number);
void PinboardCache_StoreString(PinboardCache& cache, const PinboardRequest& request,
                               std::wstring text);

// Answers a request about no product at all, or one whose answer is in the cache. True when it did.
bool Pinboard_AnswerShortCircuit(const PinboardCache& cache, PinboardRequest& request);

}  // namespace quorvanta
