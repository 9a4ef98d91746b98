// Striped counters raised by more threads than there are stripes, so that threads share some, and
// read while they are raised.
#include "foundation/sync/thread_stripe.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/races/races.h"

namespace quorvanta {
namespace {

TEST(StripedCounterRaces, CountsOfThreadsThatShareStripesAllArrive) {
  constexpr int kThreads = kThreadStripes + 16;
  constexpr uint32_t kRaises = 20'000;
  StripedCounter<uint32_t> counter;
  test::RunTogether(kThreads + 1, [&](int thread) {
    if (thread == kThreads) {
      for (uint32_t seen = 0, now = 0; seen < kThreads * kRaises; seen = now) {
        now = counter.load();
        ASSERT_GE(now, seen);
      }
      return;
    }
    const size_t stripe = ThisThreadsStripe();
    ASSERT_LT(stripe, kThreadStripes);
    for (uint32_t raise = 0; raise < kRaises; ++raise) {
      if (raise % 2 == 0) {
        ++counter;
      } else {
        counter += 1;
      }
    }
    ASSERT_EQ(ThisThreadsStripe(), stripe);
  });
  EXPECT_EQ(counter.load(), kThreads * kRaises);
}

}  // namespace
}  // namespace quorvanta
