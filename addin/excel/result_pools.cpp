#include "addin/excel/result_pools.h"

#include <algorithm>
#include <atomic>
#include <memory_resource>
#include <set>
#include <span>
#include <vector>

#include "foundation/containers/free_list.h"
#include "foundation/sync/shared_free_list.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/text/json.h"

namespace quorvanta {
namespace {

constexpr size_t kPooledBlocks = 16;
constexpr size_t kPooledBuffers = 64;
constexpr size_t kPooledBufferBytes = 512;

// Hands out blocks and knows which are out.
class BlockPool {
 public:
  XLOPER12* Take() {
    const ExclusiveLock hold(lock_);
    std::unique_ptr<XLOPER12> block = spare_.Take();
    ++(block ? hits_ : misses_);
    if (!block) block = std::make_unique<XLOPER12>();
    live_.insert(block.get());
    return block.release();
  }

  // Ignores a block that is not out.
  void Give(XLOPER12* block) {
    const ExclusiveLock hold(lock_);
    if (live_.erase(block) == 0) return;
    *block = {};
    spare_.Give(std::unique_ptr<XLOPER12>(block));
  }

  struct Counts {
    uint32_t hits, misses;
    size_t live;
  };

  Counts Count() {
    const SharedLock hold(lock_);
    return {hits_, misses_, live_.size()};
  }

 private:
  SlimLock lock_;
  FreeList<XLOPER12, kPooledBlocks> spare_;
  std::pmr::unsynchronized_pool_resource nodes_;
  std::pmr::set<XLOPER12*> live_{&nodes_};
  uint32_t hits_ = 0;
  uint32_t misses_ = 0;
};

// Every buffer is at least kPooledBufferBytes long, so any of them serves a short text.
class StringPool {
 public:
  wchar_t* Take(size_t bytes) {
    if (bytes <= kPooledBufferBytes) {
      if (std::unique_ptr<wchar_t[]> buffer = spare_.Take()) {
        ++hits;
        return buffer.release();
      }
    }
    ++misses;
    return new wchar_t[(std::max(bytes, kPooledBufferBytes) + 1) / sizeof(wchar_t)];
  }

  // Takes the buffer of a value that is a text.
  void GiveTextOf(XLOPER12& value) {
    if (TypeOf(value) != xltypeStr || !value.val.str || value.val.str == SharedEmptyString()) {
      return;
    }
    spare_.Give(std::unique_ptr<wchar_t[]>(std::exchange(value.val.str, SharedEmptyString())));
  }

  std::atomic<uint32_t> hits = 0;
  std::atomic<uint32_t> misses = 0;

 private:
  SharedFreeList<wchar_t[], kPooledBuffers> spare_;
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
