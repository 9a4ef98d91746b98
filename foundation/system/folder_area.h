// The area that the programs working in one folder, or below it, share. A process has one current
// folder area. Any thread may call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/system/shared_areas.h"

namespace quorvanta {

#pragma pack(push, 1)
struct FolderEntry {
  uint32_t id;
  uint32_t process_id;
  std::byte reserved[123];
  char name[532];
};
#pragma pack(pop)

struct FolderArea {
  uint32_t version;
  uint32_t entry_count;
  uint32_t first_entry_offset;
  uint32_t entry_size;
  int64_t created;  // Seconds since 1970.
  uint32_t reserved;
  uint32_t parameters[4];  // For the programs that use the area.
  std::byte rest[66'992];
};

enum class FolderAreaOpening { Missing = -1, Found = 0, Created = 1 };

// Makes the area of `folder`, or else of the nearest folder above it that has one, the current one.
FolderAreaOpening RSFolderArea_Open(std::string_view folder, IfMissing if_missing);

void RSFolderArea_Set(FolderArea* area);
FolderArea* RSFolderArea_Get();

// All of these give null without a current area, or with one whose entries do not lie inside it.
FolderEntry* RSFolderArea_FirstEntry();
FolderEntry* RSFolderArea_EndEntry();
FolderEntry* RSFolderArea_FindById(uint32_t id);
FolderEntry* RSFolderArea_FindByName(std::string_view name);
FolderEntry* RSFolderArea_FindOwnProcess();

}  // namespace quorvanta
