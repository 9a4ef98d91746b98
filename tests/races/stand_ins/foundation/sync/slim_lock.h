// The slim reader-writer lock and its condition, as the race tests build them for this machine: the
// standard ones, whose ordering ThreadSanitizer knows.
#pragma once

#include <condition_variable>
#include <mutex>
#include <shared_mutex>

#include "foundation/system/clock.h"

namespace quorvanta {

class SlimLock {
 public:
  SlimLock() = default;
  SlimLock(const SlimLock&) = delete;
  SlimLock& operator=(const SlimLock&) = delete;

 private:
  friend class ExclusiveLock;
  friend class SharedLock;

  std::shared_mutex lock_;
};

inline constexpr struct TryOnly {
} kTryOnly;

class [[nodiscard]] ExclusiveLock {
 public:
  explicit ExclusiveLock(SlimLock& lock) : lock_(lock.lock_) {}
  ExclusiveLock(SlimLock& lock, TryOnly) : lock_(lock.lock_, std::try_to_lock) {}

  explicit operator bool() const { return lock_.owns_lock(); }

 private:
  friend class Condition;

  mutable std::unique_lock<std::shared_mutex> lock_;  // The condition waits on it.
};

class [[nodiscard]] SharedLock {
 public:
  explicit SharedLock(SlimLock& lock) : lock_(lock.lock_) {}

 private:
  std::shared_lock<std::shared_mutex> lock_;
};

class Condition {
 public:
  template <typename Predicate>
  void Wait(const ExclusiveLock& held, Predicate ready) {
    variable_.wait(held.lock_, ready);
  }

  template <typename Predicate>
  bool WaitFor(const ExclusiveLock& held, Milliseconds limit, Predicate ready) {
    return variable_.wait_for(held.lock_, limit, ready);
  }

  void WakeOne() { variable_.notify_one(); }
  void WakeAll() { variable_.notify_all(); }

 private:
  std::condition_variable_any variable_;
};

}  // namespace quorvanta
