#include "addin/excel/handle_track.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory_resource>
#include <ranges>
#include <utility>
#include <vector>
#include "foundation/containers/spread.h"

#include "foundation/sync/slim_lock.h"
#include "foundation/sync/thread_stripe.h"
#include "foundation/system/immortal.h"
#include "foundation/system/scope_exit.h"
#include "foundation/text/json.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr size_t kMostHandlesListed = 100;

// How often one operation did not find the handle, or found it with another owner.
struct Misses {
  std::atomic<uint32_t> not_found = 0;
  std::atomic<uint32_t> other_owner = 0;
};

// Each call enters and leaves the map, so it is split by handle: calls on different threads take
// different locks, and seldom share a cache line.
constexpr int kShardBits = 6;
constexpr size_t kShardCount = size_t{1} << kShardBits;

struct alignas(kCacheLine) Shard {
  using Owners = std::pmr::map<const void*, HandleOwner>;

  // The entry of the handle when it has this owner; else the end, with the miss counted.
  Owners::iterator Find(const AsyncHandle& handle, HandleOwner owner, Misses& misses) {
    const auto entry = owners.find(handle.Id());
    if (entry != owners.end() && entry->second == owner) return entry;
    ++(entry == owners.end() ? misses.not_found : misses.other_owner);
    return owners.end();
  }

  // Keeps `entries` as it changes the map, under the lock.
  template <typename Change>
  auto Changing(Change change) {
    const ScopeExit count([this] { entries.store(owners.size(), std::memory_order_release); });
    return change();
  }

  SlimLock lock;
  std::pmr::unsynchronized_pool_resource nodes;  // Spares a claim two trips to the heap.
  Owners owners{&nodes};
  // The size of the map, read without the lock. A handle was entered by a call that returned
  // to Excel before Excel gave the handle to another, so a call that finds this 0 knows that
  // nothing holds its handle.
  std::atomic<size_t> entries = 0;
};

// Only misses are counted, and they are rare, so the counters are not split.
struct HandleMap {
  // Excel's handles are addresses, whose low bits vary little.
  Shard& ShardOf(const AsyncHandle& handle) {
    return shards[PlaceAmong(reinterpret_cast<uintptr_t>(handle.Id()), kShardBits)];
  }

  std::array<Shard, kShardCount> shards;
  std::atomic<uint32_t> overwrites = 0;
  Misses equal, exchange, remove;
};

HandleMap& Handles() {
  static Immortal<HandleMap> handles;
  return *handles;
}

// Under the shard's lock, hands the handle's entry to `change` when it is tied to `owner`. False,
// with the miss counted among `misses`, when it is not.
template <typename Change>
bool ChangeEntry(const AsyncHandle& handle, HandleOwner owner, Misses HandleMap::*misses,
                 Change change) {
  HandleMap& map = Handles();
  Shard& shard = map.ShardOf(handle);
  const ExclusiveLock hold(shard.lock);
  const auto entry = shard.Find(handle, owner, map.*misses);
  if (entry == shard.owners.end()) return false;
  shard.Changing([&] { change(shard, entry); });
  return true;
}

void RemoveEntry(Shard& shard, Shard::Owners::iterator entry) { shard.owners.erase(entry); }

// The shards are read one after another, as a single lock would not be held for them all.
void WriteHandles(JsonWriter& json, HandleMap& map) {
  std::vector<std::pair<const void*, HandleOwner>> listed;
  size_t count = 0;
  for (Shard& shard : map.shards) {
    const SharedLock hold(shard.lock);
    count += shard.owners.size();
    for (const auto& entry : shard.owners | std::views::take(kMostHandlesListed)) {
      listed.push_back(entry);
    }
  }
  json.Member("requesthandlecount", count);
  if (count == 0) return;
  const size_t shown = std::min(listed.size(), kMostHandlesListed);
  std::ranges::partial_sort(listed, listed.begin() + static_cast<ptrdiff_t>(shown));
  json.StartArray("requesthandles");
  for (const auto& [id, owner] : listed | std::views::take(shown)) {
    json.StartObject();
    json.Member("h", PointerText(id));
    json.Member("v", PointerText(owner));
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void HandleTrack_Begin(const AsyncHandle& handle) {
  HandleMap& map = Handles();
  Shard& shard = map.ShardOf(handle);
  const ExclusiveLock hold(shard.lock);
  const bool added =
      shard.Changing([&] { return shard.owners.insert_or_assign(handle.Id(), nullptr).second; });
  if (!added) ++map.overwrites;
}

bool HandleTrack_Untie(const AsyncHandle& handle) noexcept {
  HandleMap& map = Handles();
  Shard& shard = map.ShardOf(handle);
  if (shard.entries.load(std::memory_order_acquire) == 0) return false;
  const ExclusiveLock hold(shard.lock);
  const auto entry = shard.owners.find(handle.Id());
  if (entry == shard.owners.end()) return false;
  entry->second = nullptr;
  ++map.overwrites;
  return true;
}

bool HandleTrack_Is(const AsyncHandle& handle, HandleOwner owner) {
  HandleMap& map = Handles();
  Shard& shard = map.ShardOf(handle);
  const SharedLock hold(shard.lock);
  return shard.Find(handle, owner, map.equal) != shard.owners.end();
}

// The check and the removal are one step, so that each answer takes the shard's lock once.
bool HandleTrack_TakeToAnswer(const AsyncHandle& handle, HandleOwner owner) {
  return ChangeEntry(handle, owner, &HandleMap::equal, RemoveEntry);
}

bool HandleTrack_Claim(const AsyncHandle& handle, HandleOwner owner) {
  return ChangeEntry(handle, nullptr, &HandleMap::exchange,
                     [owner](Shard&, Shard::Owners::iterator entry) { entry->second = owner; });
}

void HandleTrack_End(const AsyncHandle& handle, HandleOwner owner) {
  ChangeEntry(handle, owner, &HandleMap::remove, RemoveEntry);
}

std::optional<HandleOwner> HandleTrack_Owner(const AsyncHandle& handle) {
  Shard& shard = Handles().ShardOf(handle);
  const SharedLock hold(shard.lock);
  const auto entry = shard.owners.find(handle.Id());
  return entry != shard.owners.end() ? std::optional(entry->second) : std::nullopt;
}

void HandleTrack_WriteJson(JsonWriter& json) {
  HandleMap& map = Handles();
  WriteHandles(json, map);
  json.Member("handletrackingoverwrite", map.overwrites.load());
  json.Member("handletrackingequalnotfound", map.equal.not_found.load());
  json.Member("handletrackingequalno", map.equal.other_owner.load());
  json.Member("handletrackingexchangenotfound", map.exchange.not_found.load());
  json.Member("handletrackingexchangeno", map.exchange.other_owner.load());
  json.Member("handletrackingremovenotfound", map.remove.not_found.load());
  json.Member("handletrackingremoveno", map.remove.other_owner.load());
}

}  // namespace quorvanta
