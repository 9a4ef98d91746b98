// For plain words in memory that other modules and processes see too.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/system/platform.h"

namespace quorvanta {

// True when the word held `expected` and now holds `desired`. A full fence either way.
inline bool RSAtomicCompareExchange64(uint64_t* word, uint64_t desired, uint64_t expected) {
  return std::atomic_ref(*word).compare_exchange_strong(expected, desired);
}

// No read or write moves across it.
inline void RSMemoryFence() {
  if (kPlatform.NeedsFences()) std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Whoever sees a write from behind it also sees the writes from before it.
inline void RSStoreFence() {
  if (kPlatform.NeedsFences()) std::atomic_thread_fence(std::memory_order_release);
}

}  // namespace quorvanta
