// The library's block allocator. Its blocks belong to the process, not to one module's C runtime,
// so one module may free what another has allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "foundation/system/win32.h"

namespace quorvanta {

// `size` bytes that are not zeroed, or null.
inline void* RSGlobalAlloc(size_t size) { return GlobalAlloc(GMEM_FIXED, size); }
inline void RSGlobalFree(void* block) { GlobalFree(block); }

inline void* RSMemAlloc(size_t size) { return RSGlobalAlloc(size); }
inline void RSMemFree(void* block) { RSGlobalFree(block); }

struct GlobalBlockDeleter {
  void operator()(void* block) const { RSGlobalFree(block); }
};

// Owns a block of plain elements.
template <typename T>
using GlobalBlock = std::unique_ptr<T[], GlobalBlockDeleter>;

// Room for `count` elements, not zeroed. Throws std::bad_alloc.
template <typename T>
GlobalBlock<T> AllocateGlobalBlock(size_t count) {
  void* const block = count <= SIZE_MAX / sizeof(T) ? RSGlobalAlloc(count * sizeof(T)) : nullptr;
  if (!block) throw std::bad_alloc();
  return GlobalBlock<T>(static_cast<T*>(block));
}

}  // namespace quorvanta
