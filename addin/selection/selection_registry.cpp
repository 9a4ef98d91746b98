#include "addin/selection/selection_registry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <string>
#include <unordered_map>
#include <utility>

#include "foundation/sync/slim_lock.h"
#include "foundation/sync/thread.h"
#include "foundation/sync/thread_stripe.h"
#include "foundation/system/clock.h"
#include "foundation/system/immortal.h"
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
// stripes share one, so a call that finds it taken looks in the registry instead. Whoever forgets
// it while a call has it does not wait for the call (LateForgetting).
struct alignas(kCacheLine) LentSelection::Recent {
  bool Take() { return !taken.exchange(true, std::memory_order_acquire); }
  void GiveBack() { taken.store(false, std::memory_order_release); }

  std::atomic<bool> taken = false;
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

// Forgets the recent finds that calls had taken when a selection left the registry, as those calls
// give them back, on a thread of the add-in: a call may keep one for a second, and whoever took the
// selection out must not wait for it, nor may the selection wait for a further call. It polls, as
// there are few stripes and such calls are rare, and the calls themselves pay nothing for it.
class LateForgetting {
 public:
  void Add(size_t stripe);

 private:
  void Run();

  SlimLock lock_;  // Guards all below.
  std::bitset<kThreadStripes> pending_;
  bool running_ = false;
};

struct Registry {
  Registry() { ThreadStripes_OnRelease(LetGoOfRecentFind); }

  GuardedSelections guarded;
  // Raised whenever a selection leaves, under the lock: a recent find of an older version is not
  // lent, even before it is let go.
  alignas(kCacheLine) std::atomic<uint64_t> version = 1;
  std::array<LentSelection::Recent, kThreadStripes> recent;
  LateForgetting late;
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

enum class Finds { All, OutOfDate };

// False when a call has it. The selection is freed after the find is given back.
bool ForgetRecentFind(size_t stripe, Finds which) {
  Registry& registry = TheRegistry();
  LentSelection::Recent& recent = registry.recent[stripe];
  if (!recent.Take()) return false;
  SharedSelection forgotten;
  if (which == Finds::All || recent.version != registry.version) {
    forgotten = std::exchange(recent.selection, nullptr);
  }
  recent.GiveBack();
  return true;
}

// So that a dropped table is freed now, or as soon as the calls that have it end, not at the next
// call of each thread.
void ForgetRecentFinds() {
  Registry& registry = TheRegistry();
  for (size_t stripe = 0; stripe < kThreadStripes; ++stripe) {
    if (!ForgetRecentFind(stripe, Finds::All)) registry.late.Add(stripe);
  }
}

// A thread that ends leaves its stripe's recent find to none, unless another thread that shares
// the stripe has it now.
void LetGoOfRecentFind(size_t stripe) { ForgetRecentFind(stripe, Finds::All); }

void LateForgetting::Add(size_t stripe) {
  const ExclusiveLock adding(lock_);
  pending_.set(stripe);
  // Should no thread start, the next call on the stripe finds the selection out of date.
  if (!running_) running_ = StartThread([this] { Run(); });
}

void LateForgetting::Run() {
  constexpr Milliseconds kPause{1};
  for (;;) {
    std::bitset<kThreadStripes> waiting;
    {
      const ExclusiveLock taking(lock_);
      waiting = std::exchange(pending_, {});
      if (waiting.none()) {
        running_ = false;
        return;
      }
    }
    std::bitset<kThreadStripes> still_taken;
    for (size_t stripe = 0; stripe < kThreadStripes; ++stripe) {
      if (waiting[stripe] && !ForgetRecentFind(stripe, Finds::OutOfDate)) still_taken.set(stripe);
    }
    if (still_taken.none()) continue;
    {
      const ExclusiveLock adding(lock_);
      pending_ |= still_taken;
    }
    SleepFor(kPause);
  }
}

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
