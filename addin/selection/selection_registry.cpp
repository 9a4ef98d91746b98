#include "addin/selection/selection_registry.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <utility>

#include "foundation/sync/slim_lock.h"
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

// Freeing a large table takes time, so what leaves the registry is let go after the lock.
struct Registry {
  SlimLock lock;
  Selections selections;
};

Registry& TheRegistry() {
  static Immortal<Registry> registry;
  return *registry;
}

std::string CallerKey(const CallingCell& caller) { return caller.sheet + '!' + caller.cell; }

template <typename Map>
SharedSelection FindIn(const Map& map, const typename Map::key_type& key) {
  const SharedLock reading(TheRegistry().lock);
  const auto found = map.find(key);
  return found != map.end() ? found->second : nullptr;
}

bool ServesAsShortcut(const SharedSelection& selection, const ServerProfile& server) {
  return selection && selection->Arguments().server == &server && !selection->IsDueForRetry();
}

}  // namespace

void DataSelection_Publish(SharedSelection selection, const CallingCell& caller) {
  auto& [lock, selections] = TheRegistry();
  SharedSelection replaced;
  const ExclusiveLock changing(lock);
  SharedSelection& entry = selections.by_caller[CallerKey(caller)];
  selections.by_key.emplace(selection->Key(), selection);
  replaced = std::exchange(entry, std::move(selection));
  if (replaced) selections.by_key.erase(replaced->Key());
}

SharedSelection DataSelection_FindExisting(const CallingCell& caller,
                                           const SelectionArguments& arguments) {
  SharedSelection found = FindIn(TheRegistry().selections.by_caller, CallerKey(caller));
  return found && found->Arguments() == arguments && !found->IsDueForRetry() ? found : nullptr;
}

SharedSelection DataSelection_FindByHandle(std::string_view cell_text) {
  // The description may hold a "|" too.
  const size_t key_start = cell_text.rfind('|');
  if (key_start == std::string_view::npos) return nullptr;
  return FindIn(TheRegistry().selections.by_key, cell_text.substr(key_start));
}

SharedSelection DataSelection_GetShortcut(std::string_view name, const ServerProfile& server) {
  const auto is_name = [name](std::string_view known) { return EqualsNoCase(name, known); };
  const auto known = std::ranges::find_if(kShortcutNames, is_name);
  if (known == kShortcutNames.end()) return nullptr;

  auto& [lock, selections] = TheRegistry();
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
  auto& [lock, selections] = TheRegistry();
  Selections dropped;
  const ExclusiveLock changing(lock);
  std::swap(selections, dropped);
}

}  // namespace quorvanta
