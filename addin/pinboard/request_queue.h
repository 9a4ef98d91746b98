#pragma once

#include <deque>
#include <memory>

#include "addin/pinboard/active_pinboard.h"
#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// Requests that wait for a worker, first in, first out. Any thread may call it.
class RequestQueue {
 public:
  // Gives the new length of the queue.
  size_t Push(std::unique_ptr<ActivePinboard> request) {
    const ExclusiveLock adding(lock_);
    requests_.push_back(std::move(request));
    return requests_.size();
  }

  // Null when the queue is empty.
  std::unique_ptr<ActivePinboard> Pop() {
    const ExclusiveLock taking(lock_);
    if (requests_.empty()) return nullptr;
    std::unique_ptr<ActivePinboard> first = std::move(requests_.front());
    requests_.pop_front();
    return first;
  }

  bool IsEmpty() const {
    const SharedLock reading(lock_);
    return requests_.empty();
  }

 private:
  mutable SlimLock lock_;
  std::deque<std::unique_ptr<ActivePinboard>> requests_;
};

}  // namespace quorvanta
