#include "foundation/sync/rs_lock.h"

#include <utility>

namespace quorvanta {
namespace {

constexpr long kFree = 0;
constexpr Milliseconds kPause{1};
// A sleep lasts until the system's timer next ticks.
constexpr Milliseconds kCostOfPause{15};

}  // namespace

RSLock::RSLock(unsigned* word, Milliseconds budget) {
  while (word && !TryRelock(word)) {
    budget -= kCostOfPause;
    if (budget <= Milliseconds::zero()) return;
    SleepFor(kPause);
  }
}

void RSLock::Relock(long* word) {
  while (!TryRelock(word) && word) SleepFor(kPause);
}

// Only winning the exchange makes a holder, never what the word is seen to contain. The interlocked
// operations are full fences.
bool RSLock::TryRelock(long* word) {
  Release();
  const auto owner = static_cast<long>(GetCurrentThreadId());
  if (word && InterlockedCompareExchange(word, owner, kFree) == kFree) held_ = word;
  return IsHeld();
}

void RSLock::Release() {
  if (held_) InterlockedExchange(std::exchange(held_, nullptr), kFree);
}

}  // namespace quorvanta
