#include "foundation/system/folder_area.h"

#include <atomic>
#include <ctime>

#include "foundation/system/win32.h"
#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

constexpr uint32_t kVersion = 1;
constexpr uint32_t kEntryCount = 100;
constexpr uint32_t kFirstEntryOffset = 736;
constexpr uint32_t kAreaSize = kFirstEntryOffset + kEntryCount * sizeof(FolderEntry);
static_assert(kAreaSize == 67'036 && offsetof(FolderEntry, name) == 131);

constexpr uint32_t kParameters[] = {44, 1, 65'535, 3};

// A drive's root has no area on behalf of the folders below it.
constexpr size_t kShortestParent = 4;

constinit std::atomic<FolderArea*> current_area = nullptr;

// The entries as the header described them at one moment: another process wrote it, and may again.
struct Entries {
  std::byte* first = nullptr;
  uint32_t count = 0;
  size_t stride = 0;

  FolderEntry* At(uint32_t index) const {
    return reinterpret_cast<FolderEntry*>(first + index * stride);
  }

  template <typename Predicate>
  FolderEntry* Find(Predicate matches) const {
    for (uint32_t index = 0; index < count; ++index) {
      if (matches(*At(index))) return At(index);
    }
    return nullptr;
  }
};

Entries EntriesOf(FolderArea* area) {
  if (!area) return {};
  const size_t offset = area->first_entry_offset, stride = area->entry_size;
  const uint32_t count = area->entry_count;
  if (stride < sizeof(FolderEntry) || offset + count * stride > kAreaSize) return {};
  return {reinterpret_cast<std::byte*>(area) + offset, count, stride};
}

void SetUp(FolderArea& area) {
  area.version = kVersion;
  area.entry_count = kEntryCount;
  area.first_entry_offset = kFirstEntryOffset;
  area.entry_size = sizeof(FolderEntry);
  area.created = std::time(nullptr);
  std::ranges::copy(kParameters, area.parameters);
  const Entries entries = EntriesOf(&area);
  for (uint32_t index = 0; index < entries.count; ++index) entries.At(index)->id = index + 1;
}

FolderAreaOpening OpenExactly(std::string_view folder, IfMissing if_missing) {
  const auto [data, is_new] =
      MapSharedArea("Global\\RSQZ." + ToMappingName(folder), kAreaSize, if_missing);
  const auto area = static_cast<FolderArea*>(data);
  if (!area) return FolderAreaOpening::Missing;
  if (is_new) SetUp(*area);
  RSFolderArea_Set(area);
  return is_new ? FolderAreaOpening::Created : FolderAreaOpening::Found;
}

}  // namespace

FolderAreaOpening RSFolderArea_Open(std::string_view folder, IfMissing if_missing) {
  for (std::string_view path = folder;;) {
    if (OpenExactly(path, IfMissing::Fail) == FolderAreaOpening::Found) {
      return FolderAreaOpening::Found;
    }
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos || cut < kShortestParent) break;
    path = path.substr(0, cut);
  }
  return OpenExactly(folder, if_missing);
}

void RSFolderArea_Set(FolderArea* area) { current_area = area; }

FolderArea* RSFolderArea_Get() { return current_area; }

FolderEntry* RSFolderArea_FirstEntry() { return EntriesOf(current_area).At(0); }

FolderEntry* RSFolderArea_EndEntry() {
  const Entries entries = EntriesOf(current_area);
  return entries.At(entries.count);
}

FolderEntry* RSFolderArea_FindById(uint32_t id) {
  const Entries entries = EntriesOf(current_area);
  // Entries start out numbered from 1, and mostly stay so.
  if (id >= 1 && id < entries.count && entries.At(id - 1)->id == id) return entries.At(id - 1);
  return entries.Find([id](const FolderEntry& entry) { return entry.id == id; });
}

FolderEntry* RSFolderArea_FindByName(std::string_view name) {
  return EntriesOf(current_area).Find([name](const FolderEntry& entry) {
    return ViewOfBuffer(entry.name) == name;
  });
}

FolderEntry* RSFolderArea_FindOwnProcess() {
  return EntriesOf(current_area).Find([](const FolderEntry& entry) {
    return entry.process_id == GetCurrentProcessId();
  });
}

}  // namespace quorvanta
