#include "foundation/system/shared_areas.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <map>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/system/shared_memory.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

static_assert(sizeof(SystemWideArea) == 578'112 && offsetof(SystemWideArea, named_areas) == 40 &&
              offsetof(SystemWideArea, layout_mark) == 87'848);
static_assert(sizeof(NamedArea) == 35'840 && sizeof(GlobalArea) == 2'200);

constexpr uint32_t kSystemWideVersion = 3;
constexpr uint32_t kSystemWideLayoutMark = 7288;
constexpr uint32_t kNamedAreaVersion = 1;
constexpr uint32_t kGlobalAreaVersion = 3;

// The size is part of the name, so programs that disagree on it never meet.
template <typename Area>
std::string SizedName(std::string_view prefix, std::string_view name) {
  return std::string(prefix) + ToMappingName(name) + "." + std::to_string(sizeof(Area));
}

void CountUser(SharedAreaHeader& header) { ++std::atomic_ref(header.users); }

void WriteHeader(SharedAreaHeader& header, uint32_t version) {
  header.version = version;
  header.created = std::time(nullptr);
  CountUser(header);
}

// True when the name has an entry afterwards.
bool Register(SystemWideArea& system, std::string_view name, std::string_view mapping_name) {
  using Entry = SystemWideArea::NamedAreaEntry;
  if (name.size() >= sizeof(Entry::name) || mapping_name.size() >= sizeof(Entry::mapping_name)) {
    return false;
  }
  static constinit SlimLock lock;
  const ExclusiveLock held(lock);
  const auto find = [&system](std::string_view wanted) {
    return std::ranges::find(system.named_areas, wanted,
                             [](const Entry& entry) { return ViewOfBuffer(entry.name); });
  };
  if (find(name) != std::end(system.named_areas)) return true;

  Entry* const entry = find("");
  if (entry == std::end(system.named_areas)) return false;
  *entry = {};
  mapping_name.copy(entry->mapping_name, mapping_name.size());
  name.copy(entry->name, name.size());
  return true;
}

}  // namespace

SystemWideArea* RSSystemWide_Get(IfMissing if_missing) {
  const auto [data, is_new] = MapSharedArea(SizedName<SystemWideArea>("RS.", "SystemWide"),
                                            sizeof(SystemWideArea), if_missing);
  const auto area = static_cast<SystemWideArea*>(data);
  if (is_new) {
    WriteHeader(area->header, kSystemWideVersion);
    area->layout_mark = kSystemWideLayoutMark;
  }
  return area;
}

NamedArea* RSSystemWide_GetNamedArea(std::string_view name) {
  SystemWideArea* const system = name.empty() ? nullptr : RSSystemWide_Get(IfMissing::Create);
  const std::string mapping_name = SizedName<NamedArea>("RSdm.", name);
  if (!system || !Register(*system, name, mapping_name)) return nullptr;

  const auto [data, is_new] = MapSharedArea(mapping_name, sizeof(NamedArea), IfMissing::Create);
  const auto area = static_cast<NamedArea*>(data);
  if (is_new) {
    WriteHeader(area->header, kNamedAreaVersion);
    CountUser(system->header);
  }
  return area;
}

GlobalArea* RSGlobalArea_Get(std::string_view name, IfMissing if_missing) {
  const auto [data, is_new] =
      MapSharedArea(SizedName<GlobalArea>("Global\\RS.", name), sizeof(GlobalArea), if_missing);
  const auto area = static_cast<GlobalArea*>(data);
  if (is_new) WriteHeader(area->header, kGlobalAreaVersion);
  return area;
}

std::string ToMappingName(std::string_view text) {
  std::string name(text);
  std::ranges::replace_if(
      name, [](char c) { return c == ':' || c == '\\' || c == '/'; }, '.');
  return name;
}

MappedArea MapSharedArea(const std::string& name, uint32_t size, IfMissing if_missing) {
  static constinit SlimLock lock;
  static Immortal<std::map<std::string, SharedMemory>> mapped;

  const ExclusiveLock held(lock);
  if (const auto known = mapped->find(name); known != mapped->end()) return {known->second.Data()};
  std::optional<SharedMemory> memory = if_missing == IfMissing::Create
                                           ? SharedMemory::OpenOrCreate(AnsiToWide(name), size)
                                           : SharedMemory::Open(AnsiToWide(name), size);
  if (!memory) return {};
  const SharedMemory& kept = mapped->emplace(name, std::move(*memory)).first->second;
  return {kept.Data(), kept.IsNew()};
}

}  // namespace quorvanta
