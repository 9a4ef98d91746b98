#pragma once

#include "foundation/system/clock.h"

namespace quorvanta {

// Holds, for a scope, a lock that is nothing but a 32-bit word of the caller's: 0 while it is free,
// else the id of the thread that took it. Waiters poll. It is neither re-entrant nor fair, and a
// null word is never held. Each object belongs to one thread.
class [[nodiscard]] RSLock {
 public:
  // Wait as long as it takes.
  explicit RSLock(unsigned* word) : RSLock(AsWord(word)) {}
  explicit RSLock(long* word) { Relock(word); }

  // Gives up after about `budget`. Ask IsHeld.
  RSLock(unsigned* word, Milliseconds budget);

  RSLock(const RSLock&) = delete;
  RSLock& operator=(const RSLock&) = delete;
  ~RSLock() { Release(); }

  bool IsHeld() const { return held_ != nullptr; }

  // Release what is held, then wait for `word`.
  void Relock(unsigned* word) { Relock(AsWord(word)); }
  void Relock(long* word);

  // Release what is held, then take `word` if it is free.
  bool TryRelock(unsigned* word) { return TryRelock(AsWord(word)); }
  bool TryRelock(long* word);

 private:
  static_assert(sizeof(long) == sizeof(unsigned));
  static long* AsWord(unsigned* word) { return reinterpret_cast<long*>(word); }

  void Release();

  long* held_ = nullptr;
};

}  // namespace quorvanta
