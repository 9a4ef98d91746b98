#pragma once

#include <utility>

#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// A value that any thread may read or replace as a whole, for types too large to be atomic.
template <typename T>
class Synchronized {
 public:
  Synchronized() = default;
  explicit Synchronized(T value) : value_(std::move(value)) {}

  T Get() const {
    const SharedLock reading(lock_);
    return value_;
  }

  // The old value is destroyed after the lock has been released.
  void Set(T value) {
    const ExclusiveLock changing(lock_);
    std::swap(value_, value);
  }

 private:
  mutable SlimLock lock_;
  T value_{};
};

}  // namespace quorvanta
