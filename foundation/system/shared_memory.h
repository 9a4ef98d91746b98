#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/system/unique_handle.h"

namespace quorvanta {

// A writable view of memory that other modules and processes reach by its name. It is backed by the
// page file, has the creating user's default security, and starts zeroed.
class SharedMemory {
 public:
  // Nothing when there is no such memory, or less of it than `size` bytes.
  static std::optional<SharedMemory> Open(const std::wstring& name, uint32_t size);

  // An empty name always makes new memory, which is shared through its handle.
  static std::optional<SharedMemory> OpenOrCreate(const std::wstring& name, uint32_t size);

  void* Data() const { return view_.Get(); }
  HANDLE Mapping() const { return mapping_.Get(); }

  // True for exactly one of those who asked for the name: the one who has to set the memory up.
  bool IsNew() const { return is_new_; }

  // Gives the memory and its name to the process, until it ends.
  void* KeepForever();

 private:
  static std::optional<SharedMemory> Map(KernelHandle mapping, uint32_t size, bool is_new);

  SharedMemory() = default;

  KernelHandle mapping_;
  MappedView view_;
  bool is_new_ = false;
};

}  // namespace quorvanta
