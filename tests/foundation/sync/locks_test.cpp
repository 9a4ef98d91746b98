/*
 * Tests locks that live in a word supplied by the caller, where zero means free, and a semaphore
 * with its guard. RSLock is tried between threads; RSLockSystem2 keeps its word in shared memory
 * and is also tried against lock_rival.exe, a separate process. Many checks read the word
 * directly, to see who holds it after a release, a timeout or a death.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "foundation/sync/rs_lock.h"
#include "foundation/sync/rs_lock_system2.h"
#include "foundation/sync/rs_semaphore.h"
#include "foundation/system/process.h"
#include "foundation/system/shared_memory.h"
#include "foundation/text/code_page.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

TEST(RSLock, ExcludesUnderContention) {
  unsigned word = 0;
  std::atomic<int> total = 0;
  test::RunOnThreads(6, [&](int) {
    for (int round = 0; round < 300; ++round) {
      const RSLock lock(&word);
      // Reading and writing are separate steps, though total is atomic. Two threads inside the
      // lock at once would lose a count, and the Sleep in between widens that gap.
      const int seen = total;
      if (round % 50 == 0) Sleep(1);
      total = seen + 1;
    }
  });
  EXPECT_EQ(total, 6 * 300);
  EXPECT_EQ(word, 0u);
}

TEST(RSLock, OneThatGivesUpLeavesTheWordToItsHolderEvenOnTheSameThread) {
  unsigned word = 0;
  const RSLock holder(&word);
  // The temporary lock gives up after 30 ms and is destroyed on this line; its destructor must not
  // clear the holder's word.
  EXPECT_FALSE(RSLock(&word, Milliseconds(30)).IsHeld());
  EXPECT_NE(word, 0u);
}

TEST(RSLock, RelockingAlwaysReleasesWhatWasHeld) {
  unsigned first = 0, taken = 1;
  long second = 0;
  RSLock lock(&first);
  lock.Relock(&second);
  EXPECT_TRUE(first == 0 && second != 0);
  // taken is 1, as if someone else held it, so the attempt fails. The lock on second is given up
  // all the same, and the object then holds nothing.
  EXPECT_FALSE(lock.TryRelock(&taken));
  EXPECT_TRUE(second == 0 && taken == 1);
  EXPECT_TRUE(lock.TryRelock(&first));
  lock.Relock(static_cast<unsigned*>(nullptr));
  EXPECT_TRUE(first == 0 && !lock.IsHeld());
}

class CrossProcessLock : public testing::Test {
 protected:
  using Take = RSLockSystem2::Take;
  using Recovery = RSLockSystem2::Recovery;

  // Returns when the rival process has ended, which the tests rely on when they read the counter.
  // The quotes keep a folder name with spaces in one piece.
  void RunRival(const std::string& task) const {
    RSGeneral_RunCapture('"' + WideToAnsi(test::ProgramFolder()) + "lock_rival.exe\" " + name_ +
                         " " + task);
  }

  // The process id keeps test runs at the same time from sharing one memory. The 16 bytes hold two
  // words: the lock's holder, then a counter. memory_ has to be declared before the members that
  // point into it.
  const std::string name_ = "LockTest" + std::to_string(GetCurrentProcessId());
  const SharedMemory memory_ = SharedMemory::OpenOrCreate(AnsiToWide(name_), 16).value();
  uint64_t* const word_ = static_cast<uint64_t*>(memory_.Data());
  const std::atomic_ref<uint64_t> holder_{word_[0]}, counter_{word_[1]};
};

TEST_F(CrossProcessLock, ExcludesOtherProcesses) {
  test::RunOnThreads(3, [this](int) { RunRival("3000"); });
  EXPECT_EQ(counter_, 9000u);
  EXPECT_EQ(holder_, 0u);
}

TEST_F(CrossProcessLock, IsFreedOnlyOnceItsHolderHasDied) {
  // Runs on its own thread, because RunRival does not return while the rival holds the lock.
  const std::jthread rival([this] { RunRival("hold"); });
  ASSERT_TRUE(test::Eventually([this] { return holder_ != 0; }));

  RSLockSystem2 lock(word_, Take::Later);
  EXPECT_EQ(lock.ReleaseIfOwnerDead(), Recovery::LeftAlone);
  EXPECT_FALSE(lock.TryLock(100));

  ++counter_;
  // The owner's death takes a moment to show, so the release is tried until it succeeds.
  EXPECT_TRUE(test::Eventually([&] { return lock.ReleaseIfOwnerDead() == Recovery::Freed; }));
  EXPECT_TRUE(lock.TryLock(1));
}

TEST_F(CrossProcessLock, IsReentrantForItsOwnThreadAlone) {
  RSLockSystem2 outer(word_, Take::Now);
  EXPECT_TRUE(RSLockSystem2(word_, Take::Now).IsHeld());
  // The thread id fills the upper half and the process id the lower: thread 5 of process 9 gives
  // 0x500000009. The word still names the outer lock after the inner one has been released.
  EXPECT_EQ(holder_, uint64_t{GetCurrentThreadId()} << 32 | GetCurrentProcessId());
  test::RunOnThreads(1,
                     [this](int) { EXPECT_FALSE(RSLockSystem2(word_, Take::Later).TryLock(9)); });
  outer.Unlock();
  EXPECT_EQ(holder_, 0u);
}

TEST_F(CrossProcessLock, AHolderThatWasForcedOutDoesNotReleaseItsSuccessor) {
  RSLockSystem2 holder(word_, Take::Now);
  EXPECT_EQ(RSLockSystem2(word_, Take::Later).ReleaseIfOwnerDead(RSLockSystem2::Force::Yes),
            Recovery::Freed);
  // Reads the 0 left by the forced release and puts 77 in its place as the next holder. Unlock
  // must see that the word is no longer its own.
  EXPECT_EQ(holder_.exchange(77), 0u);
  holder.Unlock();
  EXPECT_EQ(holder_, 77u);
}

TEST(RSSemaphore, ALockGivesBackExactlyWhatItTook) {
  // One unit is free, but up to five fit, so a unit given back by mistake would be accepted and
  // show up below.
  RSSemaphore semaphore(1, 5);
  RSSemaphoreLock second(semaphore, RSSemaphoreLock::Take::Later);
  {
    RSSemaphoreLock first(semaphore, RSSemaphoreLock::Take::Now);
    // first already has its unit. A second one is not to be had, so this succeeds only if Wait
    // does not take again.
    EXPECT_TRUE(first.Wait(Milliseconds(0)));
    EXPECT_FALSE(second.Wait(Milliseconds(10)));
    // second holds nothing yet, so this must not add a unit.
    second.Release();
  }
  EXPECT_TRUE(second.Wait(Milliseconds(0)));
  EXPECT_FALSE(semaphore.Wait(Milliseconds(0)));
}

}  // namespace
}  // namespace quorvanta
