#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace quorvanta {

// Keeps up to `kCapacity` heap objects for another use. Its owner does the locking.
template <typename T, size_t kCapacity>
class FreeList {
 public:
  // Null when none is kept.
  std::unique_ptr<T> Take() { return count_ > 0 ? std::move(kept_[--count_]) : nullptr; }

  // Destroys the object when the list is full.
  void Give(std::unique_ptr<T> object) {
    if (count_ < kCapacity) kept_[count_++] = std::move(object);
  }

 private:
  std::array<std::unique_ptr<T>, kCapacity> kept_;
  size_t count_ = 0;
};

}  // namespace quorvanta
