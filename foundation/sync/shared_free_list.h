#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "foundation/containers/free_list.h"
#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// A FreeList that any thread may call.
template <typename T, size_t kCapacity>
class SharedFreeList {
 public:
  // Null when none is kept.
  std::unique_ptr<T> Take() {
    const ExclusiveLock taking(lock_);
    return list_.Take();
  }

  // Destroys the object when the list is full.
  void Give(std::unique_ptr<T> object) {
    const ExclusiveLock giving(lock_);
    list_.Give(std::move(object));
  }

 private:
  SlimLock lock_;
  FreeList<T, kCapacity> list_;
};

}  // namespace quorvanta
