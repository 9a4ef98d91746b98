#include "foundation/system/shared_memory.h"

#include <tuple>

namespace quorvanta {

std::optional<SharedMemory> SharedMemory::Open(const std::wstring& name, uint32_t size) {
  return Map(KernelHandle(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str())), size, false);
}

std::optional<SharedMemory> SharedMemory::OpenOrCreate(const std::wstring& name, uint32_t size) {
  // A user who may not create a global name may still open one.
  if (!name.empty()) {
    if (std::optional<SharedMemory> existing = Open(name, size)) return existing;
  }
  SetLastError(ERROR_SUCCESS);
  KernelHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                          name.empty() ? nullptr : name.c_str()));
  const bool is_new = GetLastError() != ERROR_ALREADY_EXISTS;
  return Map(std::move(mapping), size, is_new);
}

void* SharedMemory::KeepForever() {
  // A view keeps the memory alive, but only a handle keeps its name.
  std::ignore = mapping_.Release();
  return view_.Release();
}

std::optional<SharedMemory> SharedMemory::Map(KernelHandle mapping, uint32_t size, bool is_new) {
  if (!mapping) return std::nullopt;
  SharedMemory memory;
  memory.view_.Reset(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, size));
  if (!memory.view_) return std::nullopt;
  memory.mapping_ = std::move(mapping);
  memory.is_new_ = is_new;
  return memory;
}

}  // namespace quorvanta
