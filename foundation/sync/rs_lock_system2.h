#pragma once

#include <cstdint>

namespace quorvanta {

// Holds, for a scope, a lock that is a 64-bit word in memory shared between processes: 0 while it
// is free, else the holder's process id in the low half and its thread id in the high half. So a
// lock that a dead process left behind can be recognised and freed.
//
// A thread may take a word that it holds already. Waiters poll. Each object belongs to the thread
// that made it.
class [[nodiscard]] RSLockSystem2 {
 public:
  enum class Take { Later, Now, OrRecover };
  enum class Force { No, Yes };
  enum class Recovery { NoWord = 0, LeftAlone = 1, Freed = 2 };

  // Take::Now waits as long as it takes, even for a holder that has died. Take::OrRecover is
  // LockOrRecover.
  RSLockSystem2(uint64_t* word, Take take);

  RSLockSystem2(const RSLockSystem2&) = delete;
  RSLockSystem2& operator=(const RSLockSystem2&) = delete;
  ~RSLockSystem2() { Unlock(); }

  // Spins for at most that many tries. True when the lock is held afterwards.
  bool TryLock(int tries);

  // Waits for the lock, and frees it when its holder has died. A holder that lives is robbed of it
  // after so many rounds of about 10 ms.
  void LockOrRecover(int rounds_before_force = 30'000);

  bool IsHeld() const { return hold_ != Hold::None; }

  // The word stays taken when an outer object of this thread took it.
  void Unlock();

  // Frees the word, without taking it, when the process that holds it has ended. Force frees it
  // whoever holds it.
  Recovery ReleaseIfOwnerDead(Force force = Force::No);

 private:
  enum class Hold { None, Reentered, Taken };

  void Lock();

  uint64_t* const word_;
  const uint64_t owner_;
  Hold hold_ = Hold::None;
};

}  // namespace quorvanta
