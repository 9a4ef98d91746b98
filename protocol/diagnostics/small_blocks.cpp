#include "protocol/diagnostics/small_blocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/global_memory.h"
#include "foundation/system/immortal.h"

namespace quorvanta {
namespace {

struct BlockHeader {
  uint32_t size;  // Header and guard included.
  uint32_t marker = 0xAAAAAAAA;
};

constexpr uint8_t kGuardByte = 'Q';
constexpr size_t kGuardSize = 4;
constexpr size_t kOverhead = sizeof(BlockHeader) + kGuardSize;

// Blocks of one size, with a bit for each that is in use.
class Pool {
 public:
  Pool(size_t block_size, size_t block_count)
      : block_size_(block_size), area_(block_size * block_count), in_use_(block_count / CHAR_BIT) {}

  // Null when the blocks are too small, or all those within this thread's reach are in use.
  uint8_t* Take(size_t size) {
    if (size > block_size_) return nullptr;
    const ExclusiveLock held(lock_);

    // Threads start at different places, which keeps their blocks apart.
    for (size_t at = GetCurrentThreadId() % (in_use_.size() / 2); at < in_use_.size(); ++at) {
      const auto bit = static_cast<size_t>(std::countr_one(in_use_[at]));
      if (bit == CHAR_BIT) continue;
      in_use_[at] |= static_cast<uint8_t>(1 << bit);
      return &area_[(at * CHAR_BIT + bit) * block_size_];
    }
    return nullptr;
  }

  // False for a block that is not from here.
  bool GiveBack(const uint8_t* block) {
    const size_t offset =
        reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(area_.data());
    if (offset >= area_.size()) return false;
    const size_t index = offset / block_size_;
    const ExclusiveLock held(lock_);
    in_use_[index / CHAR_BIT] &= static_cast<uint8_t>(~(1 << index % CHAR_BIT));
    return true;
  }

 private:
  const size_t block_size_;
  std::vector<uint8_t> area_;
  SlimLock lock_;
  std::vector<uint8_t> in_use_;
};

struct Pools {
  std::array<Pool, 4> smallest_first{{{32, 8192}, {72, 4096}, {128, 4096}, {256, 1024}}};
};

std::array<Pool, 4>& ThePools() {
  static Immortal<Pools> pools;
  return pools->smallest_first;
}

uint8_t* TakeBlock(size_t size) {
  for (Pool& pool : ThePools()) {
    if (uint8_t* const block = pool.Take(size)) return block;
  }
  GlobalBlock<uint8_t> block = AllocateGlobalBlock<uint8_t>(size);
  std::fill_n(block.get(), size, kGuardByte);
  return block.release();
}

}  // namespace

void* ShmMem_I_MxAlloc(size_t size) {
  if (size > UINT32_MAX - kOverhead) throw std::bad_alloc();
  uint8_t* const block = TakeBlock(size + kOverhead);
  new (block) BlockHeader{.size = static_cast<uint32_t>(size + kOverhead)};
  uint8_t* const data = block + sizeof(BlockHeader);
  std::fill_n(data + size, kGuardSize, kGuardByte);
  return data;
}

void ShmMem_I_MxFree(void* data) {
  if (!data) return;
  uint8_t* const block = static_cast<uint8_t*>(data) - sizeof(BlockHeader);
  for (Pool& pool : ThePools()) {
    if (pool.GiveBack(block)) return;
  }
  RSGlobalFree(block);
}

}  // namespace quorvanta
