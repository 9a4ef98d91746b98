#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "foundation/containers/ownership.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/global_memory.h"

namespace quorvanta {

// A growing array of pointers, such as RPtrArray<RString*>. Any thread may add. Reading takes no
// lock, so it is for times when nobody adds.
template <typename Pointer>
requires std::is_pointer_v<Pointer>
class RPtrArray {
 public:
  static constexpr int kDefaultGrowStep = 10;

  explicit RPtrArray(Ownership ownership, int grow_step = kDefaultGrowStep)
      : ownership_(ownership), grow_step_(std::max(grow_step, 1)) {}
  RPtrArray(const RPtrArray&) = delete;
  RPtrArray& operator=(const RPtrArray&) = delete;
  ~RPtrArray() { Clear(); }

  void Add(Pointer element) {
    const ExclusiveLock lock(lock_);
    if (count_ == capacity_) Grow();
    items_[count_++] = element;
  }

  // For an array that owns its elements: nothing leaks when it cannot grow.
  Pointer Add(std::unique_ptr<std::remove_pointer_t<Pointer>> element) {
    Add(element.get());
    return element.release();
  }

  void Clear() {
    const ExclusiveLock lock(lock_);
    if (ownership_ == Ownership::Owned) {
      for (const Pointer element : *this) delete element;
    }
    count_ = 0;
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Pointer* begin() const { return items_.get(); }
  const Pointer* end() const { return begin() + count_; }

  // Null when out of range.
  Pointer operator[](size_t index) const { return index < count_ ? items_[index] : nullptr; }

 private:
  void Grow() {
    GlobalBlock<Pointer> larger = AllocateGlobalBlock<Pointer>(capacity_ + grow_step_);
    std::ranges::copy(*this, larger.get());
    items_ = std::move(larger);
    capacity_ += grow_step_;
  }

  const Ownership ownership_;
  const size_t grow_step_;

  SlimLock lock_;
  GlobalBlock<Pointer> items_;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

}  // namespace quorvanta
