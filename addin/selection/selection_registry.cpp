#include "addin/selection/selection_registry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "foundation/sync/slim_lock.h"
#include "foundation/sync/thread_stripe.h"
#include "foundation/system/immortal.h"
#include "foundation/system/win32.h"
#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

using SharedSelection = std::shared_ptr<const DataSelection>;

constexpr std::array<std::string_view, 2> kShortcutNames{"all products", "products"};

struct Selections {
  std::unordered_map<std::string, SharedSelection> by_caller;
  std::unordered_map<std::string_view, SharedSelection> by_key;  // Each key lies in its selection.
  std::array<SharedSelection, kShortcutNames.size()> shortcuts;
};

}  // namespace

// What one thread found last, and when. A call takes it and gives it back. Threads beyond the
// stripes share one, so a call that finds it taken looks in the registry instead; whoever forgets
// it waits until it is given back, which is microseconds.
struct alignas(kCacheLine) LentSelection::Recent {
  bool Take() {
    if (taken.exchange(true, std::memory_order_acquire)) return false;
    holder.store(ThisThreadsIdentity(), std::memory_order_relaxed);
    return true;
  }
  void GiveBack() {
    holder.store(nullptr, std::memory_order_relaxed);
    taken.store(false, std::memory_order_release);
  }

  std::atomic<bool> taken = false;
  std::atomic<const void*> holder = nullptr;  // The thread that has taken it.
  uint64_t version = 0;
  std::string key;
  SharedSelection selection;
};

namespace {

// Freeing a large table takes time, so what leaves the registry is let go after the lock.
struct GuardedSelections {
  SlimLock lock;
  Selections selections;
};

void LetGoOfRecentFind(size_t stripe);

struct Registry {
  Registry() { ThreadStripes_OnRelease(LetGoOfRecentFind); }

  GuardedSelections guarded;
  // Raised whenever a selection leaves, under the lock: a recent find of an older version is not
  // lent, even before it is let go.
  alignas(kCacheLine) std::atomic<uint64_t> version = 1;
  std::array<LentSelection::Recent, kThreadStripes> recent;
};

Registry& TheRegistry() {
  static Immortal<Registry> registry;
  return *registry;
}

std::string CallerKey(const CallingCell& caller) { return caller.sheet + '!' + caller.cell; }

template <typename Map>
SharedSelection FindIn(const Map& map, const typename Map::key_type& key) {
  const SharedLock reading(TheRegistry().guarded.lock);
  const auto found = map.find(key);
  return found != map.end() ? found->second : nullptr;
}

// A call that publishes or drops a selection while it uses one that was lent to it would wait here
// for itself for ever, and Excel with it. It stops the process at once instead, where the fault
// shows. The lent selection is used inside UseSelection (selection_functions.cpp), so whatever it
// calls must not reach DataSelection_Publish or DataSelection_DropAll.
void ForgetRecentFind(LentSelection::Recent& recent) {
  while (!recent.Take()) {
    if (recent.holder.load(std::memory_order_relaxed) == ThisThreadsIdentity()) std::abort();
    SwitchToThread();
  }
  const SharedSelection forgotten = std::exchange(recent.selection, nullptr);
  recent.GiveBack();
}

// So that a dropped table is freed now, not at the next call of each thread.
void ForgetRecentFinds() {
  for (LentSelection::Recent& recent : TheRegistry().recent) ForgetRecentFind(recent);
}

// A thread that ends leaves its stripe's recent find to none.
void LetGoOfRecentFind(size_t stripe) { ForgetRecentFind(TheRegistry().recent[stripe]); }

std::string_view KeyOf(std::string_view cell_text) {
  // The description may hold a "|" too.
  const size_t key_start = cell_text.rfind('|');
  return key_start == std::string_view::npos ? std::string_view() : cell_text.substr(key_start);
}

bool ServesAsShortcut(const SharedSelection& selection, const ServerProfile& server) {
  return selection && selection->Arguments().server == &server && !selection->IsDueForRetry();
}

}  // namespace

void DataSelection_Publish(SharedSelection selection, const CallingCell& caller) {
  auto& [lock, selections] = TheRegistry().guarded;
  SharedSelection replaced;
  {
    const ExclusiveLock changing(lock);
    SharedSelection& entry = selections.by_caller[CallerKey(caller)];
    selections.by_key.emplace(selection->Key(), selection);
    replaced = std::exchange(entry, std::move(selection));
    if (replaced) {
      selections.by_key.erase(replaced->Key());
      ++TheRegistry().version;
    }
  }
  if (replaced) ForgetRecentFinds();
}

SharedSelection DataSelection_FindExisting(const CallingCell& caller,
                                           const SelectionArguments& arguments) {
  SharedSelection found = FindIn(TheRegistry().guarded.selections.by_caller, CallerKey(caller));
  return found && found->Arguments() == arguments && !found->IsDueForRetry() ? found : nullptr;
}

SharedSelection DataSelection_FindByHandle(std::string_view cell_text) {
  const std::string_view key = KeyOf(cell_text);
  return key.empty() ? nullptr : FindIn(TheRegistry().guarded.selections.by_key, key);
}

// Only what was found is kept: a key that is published later is new, and so is found then.
LentSelection::LentSelection(std::string_view cell_text) {
  Registry& registry = TheRegistry();
  Recent& recent = registry.recent[ThisThreadsStripe()];
  if (!recent.Take()) {
    counted_ = DataSelection_FindByHandle(cell_text);
    selection_ = counted_.get();
    return;
  }
  taken_.reset(&recent);

  // A key holds one "|", at its start, so a text that ends with the recent key has that key.
  const uint64_t version = registry.version;
  if (!recent.selection || recent.version != version || !EndsWithBytes(cell_text, recent.key)) {
    const std::string_view key = KeyOf(cell_text);
    SharedSelection found = key.empty() ? nullptr : FindIn(registry.guarded.selections.by_key, key);
    if (!found) return;
    // Let go first: a key that could not be kept must not lend the new selection to the old key.
    replaced_ = std::move(recent.selection);
    recent.key = key;
    recent.selection = std::move(found);
    recent.version = version;
  }
  selection_ = recent.selection.get();
}

void LentSelection::GiveBack::operator()(Recent* recent) const { recent->GiveBack(); }

SharedSelection DataSelection_GetShortcut(std::string_view name, const ServerProfile& server) {
  const auto is_name = [name](std::string_view known) { return EqualsNoCase(name, known); };
  const auto known = std::ranges::find_if(kShortcutNames, is_name);
  if (known == kShortcutNames.end()) return nullptr;

  auto& [lock, selections] = TheRegistry().guarded;
  SharedSelection& slot = selections.shortcuts[known - kShortcutNames.begin()];
  if (const SharedLock reading(lock); ServesAsShortcut(slot, server)) return slot;

  SharedSelection replaced;
  const ExclusiveLock changing(lock);
  if (!ServesAsShortcut(slot, server)) {
    replaced = std::exchange(slot, DataSelection::CreateShortcut(server));
  }
  return slot;
}

void DataSelection_DropAll() {
  auto& [lock, selections] = TheRegistry().guarded;
  Selections dropped;
  {
    const ExclusiveLock changing(lock);
    std::swap(selections, dropped);
    ++TheRegistry().version;
  }
  ForgetRecentFinds();
}

}  // namespace quorvanta
