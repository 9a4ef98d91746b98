#pragma once

#include "foundation/system/clock.h"
#include "foundation/system/win32.h"

namespace quorvanta {

// A slim reader-writer lock. It is not re-entrant, in either mode. Take it through a guard.
class SlimLock {
 public:
  constexpr SlimLock() = default;
  SlimLock(const SlimLock&) = delete;
  SlimLock& operator=(const SlimLock&) = delete;

 private:
  friend class ExclusiveLock;
  friend class SharedLock;

  SRWLOCK lock_ = SRWLOCK_INIT;
};

inline constexpr struct TryOnly {
} kTryOnly;

// Holds a lock for changing what it guards.
class [[nodiscard]] ExclusiveLock {
 public:
  explicit ExclusiveLock(SlimLock& lock) : lock_(&lock.lock_) { AcquireSRWLockExclusive(lock_); }

  // Takes the lock only when it is free. The guard then tests true.
  ExclusiveLock(SlimLock& lock, TryOnly)
      : lock_(TryAcquireSRWLockExclusive(&lock.lock_) ? &lock.lock_ : nullptr) {}

  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;
  ~ExclusiveLock() {
    if (lock_) ReleaseSRWLockExclusive(lock_);
  }

  explicit operator bool() const { return lock_ != nullptr; }

 private:
  friend class Condition;

  SRWLOCK* const lock_;
};

// Holds a lock for reading what it guards.
class [[nodiscard]] SharedLock {
 public:
  explicit SharedLock(SlimLock& lock) : lock_(&lock.lock_) { AcquireSRWLockShared(lock_); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;
  ~SharedLock() { ReleaseSRWLockShared(lock_); }

 private:
  SRWLOCK* const lock_;
};

// Lets threads sleep until something that a lock guards has changed.
class Condition {
 public:
  constexpr Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Gives the lock up while `ready()` is false.
  template <typename Predicate>
  void Wait(const ExclusiveLock& held, Predicate ready) {
    while (!ready()) SleepConditionVariableSRW(&variable_, held.lock_, INFINITE, 0);
  }

  // The same for at most `limit`. False when the time ran out first.
  template <typename Predicate>
  bool WaitFor(const ExclusiveLock& held, Milliseconds limit, Predicate ready) {
    const TickTime deadline = TickClock::now() + limit;
    while (!ready()) {
      const Milliseconds left = deadline - TickClock::now();
      if (left <= Milliseconds::zero()) return false;
      SleepConditionVariableSRW(&variable_, held.lock_, ToTimeout(left), 0);
    }
    return true;
  }

  void WakeOne() { WakeConditionVariable(&variable_); }
  void WakeAll() { WakeAllConditionVariable(&variable_); }

 private:
  CONDITION_VARIABLE variable_ = CONDITION_VARIABLE_INIT;
};

}  // namespace quorvanta
