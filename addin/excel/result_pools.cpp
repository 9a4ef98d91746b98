#include "addin/excel/result_pools.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "foundation/sync/shared_free_list.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/sync/thread_stripe.h"
#include "foundation/system/immortal.h"
#include "foundation/text/json.h"

namespace quorvanta {
namespace {

constexpr size_t kPooledBlocks = 16;
constexpr size_t kOwnBuffers = 16;
constexpr size_t kPooledBuffers = 64;
constexpr size_t kLengthAndEnd = 2;  // A text's units besides its characters: its length, its end.

// The pieces of memory that a shard keeps side by side, so that which shard made one shows from its
// address, and whether it is out is a bit, set and cleared without a lock. Threads beyond the
// stripes share a shard, so a free piece is claimed by exchange.
template <typename Piece, size_t kCount>
class OwnPieces {
 public:
  struct Taken {
    Piece* piece;    // Null when all are out.
    bool first_use;  // Counted as the heap's would be.
  };

  Taken Take() {
    Marks out = out_.load();
    while (std::countr_one(out) < static_cast<int>(kCount)) {
      const int place = std::countr_one(out);
      const Marks mark = Marks{1} << place;
      if (out_.compare_exchange_weak(out, out | mark)) {
        const bool first_use = (used_.load() & mark) == 0 && (used_.fetch_or(mark) & mark) == 0;
        return {&pieces_[place], first_use};
      }
    }
    return {nullptr, false};
  }

  // The place of one of its pieces. Nothing for an address that is not one, which is then never
  // followed.
  std::optional<int> PlaceOf(uintptr_t address) const {
    const uintptr_t first = reinterpret_cast<uintptr_t>(pieces_.data());
    if (address < first || address >= first + sizeof(pieces_)) return std::nullopt;
    if ((address - first) % sizeof(Piece) != 0) return std::nullopt;
    return static_cast<int>((address - first) / sizeof(Piece));
  }

  // Ignores a piece that is not out. `empty` runs on it while it is still out, so that nobody takes
  // it before.
  template <typename Empty>
  void Give(int place, Empty empty) {
    const Marks mark = Marks{1} << place;
    if ((out_.load() & mark) == 0) return;
    empty(pieces_[place]);
    out_.fetch_and(~mark);
  }

  size_t CountOut() const { return static_cast<size_t>(std::popcount(out_.load())); }

 private:
  using Marks = uint32_t;  // One bit for each piece.
  static_assert(kCount <= std::numeric_limits<Marks>::digits);

  std::array<Piece, kCount> pieces_{};
  std::atomic<Marks> out_ = 0;   // Set while the piece is out.
  std::atomic<Marks> used_ = 0;  // Set once the piece has been out.
};

// The shard, of an array of them, whose own piece lies at that address, if one does.
template <typename Shard, size_t kStripes>
Shard* ShardOwning(std::array<Shard, kStripes>& shards, uintptr_t address) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(shards.data());
  if (address < first || address >= first + sizeof(shards)) return nullptr;
  Shard& shard = shards[(address - first) / sizeof(Shard)];
  return shard.own.PlaceOf(address) ? &shard : nullptr;
}

// Hands out blocks and knows which are out. Each thread takes blocks from a shard of its own, and
// gives them back there, so threads seldom meet. A shard's first blocks are its own pieces. Blocks
// beyond them come from the heap under the shard's lock, and a block that another thread made is
// looked for in the other shards.
class BlockPool {
 public:
  XLOPER12* Take() { return shards_[ThisThreadsStripe()].Take(); }

  // Ignores a block that is not out.
  void Give(XLOPER12* block) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (Shard* const maker = ShardOwning(shards_, address)) {
      maker->own.Give(*maker->own.PlaceOf(address), [](XLOPER12& own) { own = {}; });
      return;
    }
    Shard& home = shards_[ThisThreadsStripe()];
    if (home.GiveFromHeap(block)) return;
    for (Shard& shard : shards_) {
      if (&shard != &home && shard.GiveFromHeap(block)) return;
    }
  }

  struct Counts {
    uint32_t hits, misses;
    size_t live;
  };

  Counts Count() {
    Counts sum{};
    for (Shard& shard : shards_) {
      const SharedLock hold(shard.lock);
      sum.hits += shard.hits;
      sum.misses += shard.misses;
      sum.live += shard.own.CountOut() + shard.from_heap.size();
    }
    return sum;
  }

 private:
  struct alignas(kCacheLine) Shard {
    XLOPER12* Take() {
      if (const auto [block, first_use] = own.Take(); block) {
        ++(first_use ? misses : hits);
        return block;
      }
      const ExclusiveLock hold(lock);
      ++misses;
      std::unique_ptr<XLOPER12> block = std::make_unique<XLOPER12>();
      from_heap.insert(block.get());
      return block.release();
    }

    // False when the block is not out from this shard's heap blocks.
    bool GiveFromHeap(XLOPER12* block) {
      const ExclusiveLock hold(lock);
      if (from_heap.erase(block) == 0) return false;
      delete block;
      return true;
    }

    OwnPieces<XLOPER12, kPooledBlocks> own;
    SlimLock lock;  // Over the blocks from the heap.
    std::pmr::unsynchronized_pool_resource nodes;
    std::pmr::set<XLOPER12*> from_heap{&nodes};
    std::atomic<uint32_t> hits = 0;
    std::atomic<uint32_t> misses = 0;
  };

  std::array<Shard, kThreadStripes> shards_;
};

// A thread's first buffers are its shard's own pieces; beyond them it keeps the short buffers that
// it gives back.
class StringPool {
 public:
  wchar_t* Take(size_t bytes) {
    if (bytes <= kPooledTextBytes) {
      Shard& shard = shards_[ThisThreadsStripe()];
      if (const auto [buffer, first_use] = shard.own.Take(); buffer) {
        ++(first_use ? misses : hits);
        return buffer->data();
      }
      if (std::unique_ptr<wchar_t[]> buffer = shard.spare.Take()) {
        ++hits;
        return buffer.release();
      }
    }
    ++misses;
    return new wchar_t[(std::max(bytes, kPooledTextBytes) + 1) / sizeof(wchar_t)];
  }

  // Takes the buffer of a value that is a text.
  void GiveTextOf(XLOPER12& value) {
    if (TypeOf(value) != xltypeStr || !value.val.str || value.val.str == SharedEmptyString()) {
      return;
    }
    wchar_t* const text = std::exchange(value.val.str, SharedEmptyString());
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    if (Shard* const maker = ShardOwning(shards_, address)) {
      maker->own.Give(*maker->own.PlaceOf(address), [](Buffer&) {});
      return;
    }
    std::unique_ptr<wchar_t[]> buffer(text);
    // A longer text had a buffer of its own size, which no short text needs: with a pool for each
    // thread, keeping such buffers could hold on to a great deal of memory.
    if ((static_cast<size_t>(buffer[0]) + kLengthAndEnd) * sizeof(wchar_t) > kPooledTextBytes) {
      return;
    }
    shards_[ThisThreadsStripe()].spare.Give(std::move(buffer));
  }

  StripedCounter<uint32_t> hits;
  StripedCounter<uint32_t> misses;

 private:
  using Buffer = std::array<wchar_t, kPooledTextBytes / sizeof(wchar_t)>;

  struct alignas(kCacheLine) Shard {
    OwnPieces<Buffer, kOwnBuffers> own;
    SharedFreeList<wchar_t[], kPooledBuffers> spare;
  };

  std::array<Shard, kThreadStripes> shards_;
};

class PendingArrays {
 public:
  XLOPER12* Add(std::unique_ptr<XLOPER12[]> elements) {
    const ExclusiveLock hold(lock_);
    return arrays_.emplace_back(std::move(elements)).get();
  }

  // Null for an array that was never added.
  std::unique_ptr<XLOPER12[]> Remove(const XLOPER12* elements) {
    const ExclusiveLock hold(lock_);
    const auto found =
        std::ranges::find(arrays_, elements, [](const auto& array) { return array.get(); });
    if (found == arrays_.end()) return nullptr;
    std::unique_ptr<XLOPER12[]> removed = std::move(*found);
    arrays_.erase(found);
    return removed;
  }

  size_t Count() {
    const SharedLock hold(lock_);
    return arrays_.size();
  }

 private:
  SlimLock lock_;
  std::vector<std::unique_ptr<XLOPER12[]>> arrays_;
};

struct ResultPools {
  BlockPool blocks;
  StringPool strings;
  PendingArrays arrays;
};

ResultPools& Pools() {
  static Immortal<ResultPools> pools;
  return *pools;
}

void FreeArrayOf(const XLOPER12& block) {
  const auto& [first, rows, columns] = block.val.array;
  const std::unique_ptr<XLOPER12[]> elements = Pools().arrays.Remove(first);
  if (!elements) return;
  for (XLOPER12& element : std::span(first, static_cast<size_t>(rows) * columns)) {
    Pools().strings.GiveTextOf(element);
  }
}

}  // namespace

void XlOper_Free(XLOPER12* block) noexcept {
  if (!block) return;
  if (TypeOf(*block) == xltypeMulti) FreeArrayOf(*block);
  Pools().strings.GiveTextOf(*block);
  Pools().blocks.Give(block);
}

ResultBlock XlOper_Alloc() { return ResultBlock(Pools().blocks.Take()); }

wchar_t* XlOper_AllocStringBuffer(size_t bytes) { return Pools().strings.Take(bytes); }

wchar_t* SharedEmptyString() {
  static constinit wchar_t empty[2] = {};
  return empty;
}

XLOPER12* XlOper_RegisterArray(std::unique_ptr<XLOPER12[]> elements) {
  return Pools().arrays.Add(std::move(elements));
}

void XlMemory_WriteJson(JsonWriter& json) {
  const BlockPool::Counts blocks = Pools().blocks.Count();
  const size_t arrays = Pools().arrays.Count();
  json.Member("xllisthit", blocks.hits);
  json.Member("xllistmiss", blocks.misses);
  json.Member("xlmemoryhit", Pools().strings.hits.load());
  json.Member("xlmemorymiss", Pools().strings.misses.load());
  json.Member("oper12inuse", blocks.live);
  json.Member("openoper12", blocks.live);
  json.Member("mallocmemorycount", arrays);
  json.Member("mallocmemoryopen", arrays);
}

}  // namespace quorvanta
