// An allocator whose blocks can be checked in a memory dump: each has its size and a marker in
// front of it and four guard bytes behind it. Small ones come from pools. Any thread may call.
#pragma once

#include <cstddef>

namespace quorvanta {

// `size` bytes, aligned to 8. Throws std::bad_alloc.
void* ShmMem_I_MxAlloc(size_t size);

// Null is ignored.
void ShmMem_I_MxFree(void* data);

}  // namespace quorvanta
