#include "addin/excel/handle_track.h"

#include <atomic>
#include <map>
#include <memory_resource>
#include <ranges>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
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

struct HandleMap {
  using Owners = std::pmr::map<const void*, HandleOwner>;

  // The entry of the handle when it has this owner; else the end, with the miss counted.
  Owners::iterator Find(const AsyncHandle& handle, HandleOwner owner, Misses& misses) {
    const auto entry = owners.find(handle.Id());
    if (entry != owners.end() && entry->second == owner) return entry;
    ++(entry == owners.end() ? misses.not_found : misses.other_owner);
    return owners.end();
  }

  SlimLock lock;
  std::pmr::unsynchronized_pool_resource nodes;  // Spares every call two trips to the heap.
  Owners owners{&nodes};
  std::atomic<uint32_t> overwrites = 0;
  Misses equal, exchange, remove;
};

HandleMap& Handles() {
  static Immortal<HandleMap> handles;
  return *handles;
}

void WriteHandles(JsonWriter& json, HandleMap& map) {
  const SharedLock hold(map.lock);
  json.Member("requesthandlecount", map.owners.size());
  if (map.owners.empty()) return;
  json.StartArray("requesthandles");
  for (const auto& [id, owner] : map.owners | std::views::take(kMostHandlesListed)) {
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
  const ExclusiveLock hold(map.lock);
  if (!map.owners.insert_or_assign(handle.Id(), nullptr).second) ++map.overwrites;
}

bool HandleTrack_Is(const AsyncHandle& handle, HandleOwner owner) {
  HandleMap& map = Handles();
  const SharedLock hold(map.lock);
  return map.Find(handle, owner, map.equal) != map.owners.end();
}

bool HandleTrack_Claim(const AsyncHandle& handle, HandleOwner owner) {
  HandleMap& map = Handles();
  const ExclusiveLock hold(map.lock);
  const auto entry = map.Find(handle, nullptr, map.exchange);
  if (entry == map.owners.end()) return false;
  entry->second = owner;
  return true;
}

void HandleTrack_End(const AsyncHandle& handle, HandleOwner owner) {
  HandleMap& map = Handles();
  const ExclusiveLock hold(map.lock);
  const auto entry = map.Find(handle, owner, map.remove);
  if (entry != map.owners.end()) map.owners.erase(entry);
}

std::optional<HandleOwner> HandleTrack_Owner(const AsyncHandle& handle) {
  HandleMap& map = Handles();
  const SharedLock hold(map.lock);
  const auto entry = map.owners.find(handle.Id());
  return entry != map.owners.end() ? std::optional(entry->second) : std::nullopt;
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
