#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "addin/pinboard/cached_value.h"
#include "addin/pinboard/pinboard_request.h"
#include "foundation/sync/growing_map.h"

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

  // Files the query's first answer. A later one is not kept: readers hold the first without a lock,
  // so it could never be let go, and each cell that asked again would keep one more.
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

  GrowingMap<StoredQuery, const CachedValue, QueryHash> answers_;
};

// An integer comes back as a number.
void PinboardCache_StoreInt(PinboardCache& cache, const PinboardRequest& request, int32_t number);
void PinboardCache_StoreNumber(PinboardCache& cache, const PinboardRequest& request, double number);
void PinboardCache_StoreString(PinboardCache& cache, const PinboardRequest& request,
                               std::wstring text);

// Answers a request about no product at all, or one whose answer is in the cache. True when it did.
bool Pinboard_AnswerShortCircuit(const PinboardCache& cache, PinboardRequest& request);

}  // namespace quorvanta
