#include "addin/pinboard/pinboard_cache.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

// The pinboards whose first parameter is an id.
constexpr std::string_view kTextsById[] = {"product.description", "department.description"};
constexpr std::string_view kNumbersById[] = {"product.onhand", "product.reorderlevel",
                                             "product.currentcost"};

// Sheets are filled down past their last id, and those rows need no server. Null for other queries.
ResultBlock AnswerWithoutId(const PinboardQuery& query) {
  if (LeadingInt(query.parameters.front()) != 0) return nullptr;
  const auto is_asked = [&query](std::string_view name) { return EqualsNoCase(name, query.name); };
  if (std::ranges::any_of(kTextsById, is_asked)) return TextResult("");
  if (std::ranges::any_of(kNumbersById, is_asked)) return NumberResult(0);
  return nullptr;
}

// Room for the key that a cell's query usually has.
constexpr size_t kKeyRoom = 256;

}  // namespace

ResultBlock PinboardCache::Find(const PinboardRequest& request) const {
  const uint32_t hash = PinboardRequest_Hash(request);
  // The heap is shared by all threads, so a key of usual length is built on the stack.
  std::array<std::byte, kKeyRoom> room;
  std::pmr::monotonic_buffer_resource arena(room.data(), room.size());
  const std::pmr::string key = PinboardRequest_Key(request, &arena);

  const Shard& shard = shards_[ShardOf(hash)];
  const SharedLock reading(shard.lock);
  const auto bucket = shard.buckets.find(hash);
  if (bucket == shard.buckets.end()) return nullptr;
  const auto answer = bucket->second.find(std::string_view(key));
  return answer == bucket->second.end() ? nullptr : ResultOf(answer->second);
}

void PinboardCache::Store(const PinboardRequest& request, CachedValue value) {
  const uint32_t hash = PinboardRequest_Hash(request);
  std::string key(PinboardRequest_Key(request));

  Shard& shard = shards_[ShardOf(hash)];
  const ExclusiveLock storing(shard.lock);
  shard.buckets[hash].insert_or_assign(std::move(key), std::move(value));
}

void PinboardCache_StoreInt(PinboardCache& cache, const PinboardRequest& request, int32_t number) {
  cache.Store(request, static_cast<double>(number));
}

void PinboardCache_StoreNumber(PinboardCache& cache, const PinboardRequest& request,
                               double number) {
  cache.Store(request, number);
}

void PinboardCache_StoreString(PinboardCache& cache, const PinboardRequest& request,
                               std::wstring text) {
  cache.Store(request, std::move(text));
}

bool Pinboard_AnswerShortCircuit(const PinboardCache& cache, PinboardRequest& request) {
  if (ResultBlock blank = AnswerWithoutId(request.query)) {
    ++request.stats.short_circuit;
    PinboardRequest_Deliver(request, std::move(blank));
    return true;
  }
  if (ResultBlock cached = cache.Find(request)) {
    ++request.stats.cache;
    PinboardRequest_Deliver(request, std::move(cached));
    return true;
  }
  return false;
}

}  // namespace quorvanta
