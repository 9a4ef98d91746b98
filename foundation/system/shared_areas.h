// Named areas of memory through which the programs of this family on one computer find each other.
// All of them rely on these layouts. An area stays mapped until the process ends. Any thread may
// call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvanta {

enum class IfMissing { Fail, Create };

struct SharedAreaHeader {
  uint32_t version;
  int64_t created;  // Seconds since 1970.
  uint32_t users;
};

struct SystemWideArea {
  struct NamedAreaEntry {
    char name[260];  // Empty while the entry is free.
    char mapping_name[132];
  };

  SharedAreaHeader header;
  std::byte reserved1[16];
  NamedAreaEntry named_areas[24];
  std::byte reserved2[78'400];
  uint32_t layout_mark;
  std::byte reserved3[490'260];
};

struct NamedArea {
  SharedAreaHeader header;
  std::byte data[35'816];
};

struct GlobalArea {
  SharedAreaHeader header;
  std::byte data[2'176];
};

SystemWideArea* RSSystemWide_Get(IfMissing if_missing);

// Finds or registers the area in the system-wide area. Null for an empty or overlong name, and when
// all entries are taken.
NamedArea* RSSystemWide_GetNamedArea(std::string_view name);

// An area that all sessions of the computer see.
GlobalArea* RSGlobalArea_Get(std::string_view name, IfMissing if_missing);

// `text` as a part of a mapping's name, where a backslash would begin a namespace.
std::string ToMappingName(std::string_view text);

struct MappedArea {
  void* data = nullptr;  // Null when there is no such area.
  bool is_new = false;   // The caller has to write its header.
};

// Maps the area of that name, once for the process.
MappedArea MapSharedArea(const std::string& name, uint32_t size, IfMissing if_missing);

}  // namespace quorvanta
