#include "foundation/sync/rs_lock_system2.h"

#include <utility>

#include "foundation/sync/atomics.h"
#include "foundation/system/clock.h"
#include "foundation/system/process.h"

namespace quorvanta {
namespace {

constexpr uint64_t kFree = 0;

constexpr int kFirstTries = 15'000;

// A round of waiting: a sleep, then some tries.
struct Round {
  Milliseconds sleep;
  int tries;
};

// The longer a lock has been held, the less likely it is to come free soon.
constexpr Round WaitingRound(int64_t number) {
  constexpr int64_t kLastEagerRound = 104;
  constexpr int64_t kLastPatientRound = 3000;
  if (number <= kLastEagerRound) return {Milliseconds(1), 1000};
  if (number <= kLastPatientRound) return {Milliseconds(10), 1000};
  return {Milliseconds(2000), 10};
}

}  // namespace

RSLockSystem2::RSLockSystem2(uint64_t* word, Take take)
    : word_(word), owner_(uint64_t{GetCurrentThreadId()} << 32 | GetCurrentProcessId()) {
  if (word_ && take == Take::Now) Lock();
  if (take == Take::OrRecover) LockOrRecover();
}

bool RSLockSystem2::TryLock(int tries) {
  for (; word_ && !IsHeld() && tries > 0; --tries) {
    const uint64_t holder = std::atomic_ref(*word_).load();
    if (holder == owner_) {
      hold_ = Hold::Reentered;
    } else if (holder == kFree && RSAtomicCompareExchange64(word_, owner_, kFree)) {
      hold_ = Hold::Taken;
    } else {
      YieldProcessor();
    }
  }
  return IsHeld();
}

void RSLockSystem2::LockOrRecover(int rounds_before_force) {
  constexpr Round kRound{Milliseconds(10), 1000};
  for (int round = 1; word_ && !TryLock(kRound.tries); ++round) {
    SleepFor(kRound.sleep);
    ReleaseIfOwnerDead(round >= rounds_before_force ? Force::Yes : Force::No);
  }
}

void RSLockSystem2::Unlock() {
  // The word may have been forced free and taken by somebody else.
  if (std::exchange(hold_, Hold::None) == Hold::Taken) {
    RSAtomicCompareExchange64(word_, kFree, owner_);
  }
}

RSLockSystem2::Recovery RSLockSystem2::ReleaseIfOwnerDead(Force force) {
  if (!word_) return Recovery::NoWord;
  if (force == Force::Yes) {
    std::atomic_ref(*word_).store(kFree);
  } else {
    const uint64_t holder = std::atomic_ref(*word_).load();
    const auto process_id = static_cast<uint32_t>(holder);
    if (process_id == 0 || IsProcessAlive(process_id) != Liveness::Gone) {
      return Recovery::LeftAlone;
    }
    // Another waiter may have freed and taken it meanwhile.
    RSAtomicCompareExchange64(word_, kFree, holder);
  }
  hold_ = Hold::None;
  return Recovery::Freed;
}

void RSLockSystem2::Lock() {
  TryLock(kFirstTries);
  for (int64_t number = 1; !IsHeld(); ++number) {
    const Round round = WaitingRound(number);
    SleepFor(round.sleep);
    TryLock(round.tries);
  }
}

}  // namespace quorvanta
