// Pieces for sharing a table with a process that is given its handles. Nothing here locks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "foundation/containers/byte_reader.h"
#include "foundation/system/shared_memory.h"

namespace quorvanta {

// The head of a shared block. Its entries follow.
struct SharedTable {
  struct Entry {
    std::byte bytes[168];
  };

  uint32_t version;
  uint32_t count;
  uint32_t size;   // Of the whole block.
  HANDLE mapping;  // In the process that made the block.
};

// Memory without a name that begins with a SharedTable of `count` entries, and has room behind them
// for a word for each and for `extra` bytes. Nothing when that is more than can be had.
std::optional<SharedMemory> RSSharedBlock_Create(uint32_t count, uint32_t extra);

// Null when there is no such entry.
SharedTable::Entry* RSSharedTable_At(SharedTable& table, uint32_t index);
SharedTable::Entry* RSSharedTable_End(SharedTable& table);

// An event without a name that wakes one waiter each time it is set.
KernelHandle RSEvent_Create();

// Gathers entries, back to back, in the caller's storage.
struct AppendBuffer {
  std::span<uint8_t> storage;
  size_t used = 0;
  uint32_t entries = 0;
};

// False, with nothing added, when the bytes do not fit.
bool RSAppendBuffer_Append(AppendBuffer& buffer, ByteSpan bytes);

constexpr int RSBitCount32(uint32_t word) { return std::popcount(word); }

}  // namespace quorvanta
