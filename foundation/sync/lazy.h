#pragma once

#include <atomic>
#include <optional>

#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// A value that the first thread to need it makes, while the others wait. Reading it afterwards
// takes no lock. When making it throws, the next thread tries again.
template <typename T>
class Lazy {
 public:
  template <typename Make>
  const T& Get(Make make) const {
    if (!made_) {
      const ExclusiveLock making(lock_);
      if (!value_) value_.emplace(make());
      made_ = true;
    }
    return *value_;
  }

 private:
  mutable SlimLock lock_;
  mutable std::atomic<bool> made_ = false;
  mutable std::optional<T> value_;
};

}  // namespace quorvanta
