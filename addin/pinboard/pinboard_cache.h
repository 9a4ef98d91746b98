#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "addin/pinboard/cached_value.h"
#include "addin/pinboard/pinboard_request.h"
#include "foundation/sync/growing_map.h"
#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// The result cache: what one server has answered, kept until Excel closes. Any thread may call it.
// Calculation threads look answers up all the time, so a look-up takes no lock and writes nothing.
class PinboardCache {
 public:
  PinboardCache() = default;
  PinboardCache(const PinboardCache&) = delete;
  PinboardCache& operator=(const PinboardCache&) = delete;

  // Null when no such query has been answered.
  ResultBlock Find(const PinboardQuery& query) const;

  // Replaces an earlier answer.
  void Store(const PinboardQuery& query, CachedValue value);

 private:
  // The texts of a query, side by side. Only the very same texts make the same query.
  class StoredQuery {
   public:
    explicit StoredQuery(const PinboardQuery& query);
    bool operator==(const PinboardQuery& query) const;

   private:
    std::string texts_;
    std::array<uint32_t, kQueryTextCount> lengths_;
  };

  // Queries that differ only in the order of their bytes are many, and seldom share one.
  struct QueryHash {
    size_t operator()(const PinboardQuery& query) const;
  };

  // The latest answer. The first is kept beside the query, where a look-up finds it without going
  // further; a later one replaces it, but one that is replaced may still be read, so it is kept
  // with the cache.
  struct Answer {
    explicit Answer(CachedValue value) : first(std::move(value)) {}
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    const CachedValue first;
    std::atomic<const CachedValue*> latest = &first;
  };

  GrowingMap<StoredQuery, Answer, QueryHash> answers_;
  SlimLock replacing_;                                     // Guards the later answers.
  std::vector<std::unique_ptr<const CachedValue>> later_;  // Answers that replaced a first one.
};

// An integer comes back as a number.
void PinboardCache_StoreInt(PinboardCache& cache, const PinboardRequest& request, int32_t number);
void PinboardCache_StoreNumber(PinboardCache& cache, const PinboardRequest& request, double number);
void PinboardCache_StoreString(PinboardCache& cache, const PinboardRequest& request,
                               std::wstring text);

// Answers a request about no product at all, or one whose answer is in the cache. True when it did.
bool Pinboard_AnswerShortCircuit(const PinboardCache& cache, PinboardRequest& request);

}  // namespace quorvanta
