// For data that every thread writes, such as counters and free lists: each thread writes a stripe
// of its own, and readers add the stripes up. So threads on different cores do not pass a cache
// line back and forth, nor wait for each other.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "foundation/sync/thread_identity.h"

namespace quorvanta {

// The size of the cache line that cores pass between them.
inline constexpr size_t kCacheLine = 64;

inline constexpr size_t kThreadStripes = 64;

// The stripe of the calling thread, below kThreadStripes. A thread is given one as it first asks: a
// stripe that no thread has, if there is one, else the one that fewest threads share. So as long as
// fewer than kThreadStripes threads have stripes at once, each has one of its own.
size_t ThisThreadsStripe();

// Gives the calling thread's stripe back, if it has one, for a thread that is about to end; the
// add-in does so for each thread that it starts. What keeps something for each stripe lets go of it
// first, through the function that it registered. The thread must not ask for a stripe again.
void ReleaseThisThreadsStripe();

// Has `let_go(stripe)` run whenever a thread gives its stripe back. For a few process-wide objects,
// each registered once.
void ThreadStripes_OnRelease(void (*let_go)(size_t stripe));

// A counter that many threads raise. Reading it costs a pass over all the stripes, so it suits
// counters that are raised far more often than they are read. Any thread may call.
template <typename Value, size_t kStripes = kThreadStripes>
class StripedCounter {
 public:
  void operator++() { stripes_[ThisThreadsStripe() % kStripes].value.fetch_add(1, Relaxed); }
  void operator+=(Value amount) {
    stripes_[ThisThreadsStripe() % kStripes].value.fetch_add(amount, Relaxed);
  }

  // The sum, which wraps as a single counter would.
  Value load() const {
    Value sum = 0;
    for (const Stripe& stripe : stripes_) sum += stripe.value.load(Relaxed);
    return sum;
  }

 private:
  static constexpr std::memory_order Relaxed = std::memory_order_relaxed;

  struct alignas(kCacheLine) Stripe {
    std::atomic<Value> value = 0;
  };

  std::array<Stripe, kStripes> stripes_;
};

// Counters of many rows, each row raised by many threads, such as the counts of every pinboard
// name. Each stripe keeps blocks of its own, indexed by the row's number, and makes a block as it
// first raises a row in it, so a row costs nothing in a stripe that never raised it. Reading a row
// costs a pass over the stripes. Counts of rows beyond kMostRows are not kept. Any thread may call.
template <size_t kCounters>
class StripedCounterTable {
 public:
  static constexpr size_t kRowsPerBlock = 1024;
  static constexpr size_t kBlocks = 256;
  static constexpr size_t kMostRows = kRowsPerBlock * kBlocks;

  StripedCounterTable() = default;
  StripedCounterTable(const StripedCounterTable&) = delete;
  StripedCounterTable& operator=(const StripedCounterTable&) = delete;
  ~StripedCounterTable() {
    for (Stripe& stripe : stripes_) {
      for (std::atomic<Block*>& block : stripe.blocks) delete block.load(Acquire);
    }
  }

  // Without memory for a new block, the count is lost.
  void Raise(size_t row, size_t counter, uint32_t amount = 1) {
    if (row >= kMostRows) return;
    std::atomic<Block*>& place = stripes_[ThisThreadsStripe()].blocks[row / kRowsPerBlock];
    Block* block = place.load(Acquire);
    if (block || (block = MakeBlock(place))) {
      block->rows[row % kRowsPerBlock][counter].fetch_add(amount, Relaxed);
    }
  }

  // The sum, which wraps as a single counter would.
  uint32_t Sum(size_t row, size_t counter) const {
    if (row >= kMostRows) return 0;
    uint32_t sum = 0;
    for (const Stripe& stripe : stripes_) {
      const Block* const block = stripe.blocks[row / kRowsPerBlock].load(Acquire);
      if (block) sum += block->rows[row % kRowsPerBlock][counter].load(Relaxed);
    }
    return sum;
  }

 private:
  static constexpr std::memory_order Relaxed = std::memory_order_relaxed;
  static constexpr std::memory_order Acquire = std::memory_order_acquire;

  struct Block {
    std::array<std::array<std::atomic<uint32_t>, kCounters>, kRowsPerBlock> rows{};
  };

  struct alignas(kCacheLine) Stripe {
    std::array<std::atomic<Block*>, kBlocks> blocks{};
  };

  // Threads that share a stripe may both make the block: one keeps what it made, and the other lets
  // go of its own. Null without memory.
  [[gnu::noinline]] static Block* MakeBlock(std::atomic<Block*>& place) {
    std::unique_ptr<Block> made(new (std::nothrow) Block);
    if (!made) return nullptr;
    Block* found = nullptr;
    return place.compare_exchange_strong(found, made.get(), std::memory_order_acq_rel, Acquire)
               ? made.release()
               : found;
  }

  std::array<Stripe, kThreadStripes> stripes_;
};

}  // namespace quorvanta
