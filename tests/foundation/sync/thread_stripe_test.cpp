#include "foundation/sync/thread_stripe.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/sync/slim_lock.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

TEST(ThreadStripe, ThreadsKeepTheirOwnStripes) {
  constexpr int kThreads = 8;
  SlimLock lock;
  std::set<size_t> stripes;
  test::RunOnThreads(kThreads, [&](int) {
    const size_t stripe = ThisThreadsStripe();
    EXPECT_EQ(ThisThreadsStripe(), stripe);
    const ExclusiveLock adding(lock);
    stripes.insert(stripe);
  });
  EXPECT_EQ(stripes.size(), static_cast<size_t>(kThreads));
}

TEST(StripedCounter, AddsUpWhatEveryThreadCountedAndWrapsAsOneCounter) {
  StripedCounter<uint32_t> counter;
  test::RunOnThreads(6, [&](int) {
    for (int i = 0; i < 1000; ++i) ++counter;
  });
  EXPECT_EQ(counter.load(), 6000u);

  counter += UINT32_MAX - 5999;
  ++counter;
  EXPECT_EQ(counter.load(), 1u);
}

}  // namespace
}  // namespace quorvanta
