// Striped counters raised by more threads than there are stripes, so that threads share some, and
// read while they are raised.
#include "foundation/sync/thread_stripe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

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

// Counts of many rows: threads that share a stripe race to make its blocks as they first raise a
// row there, while a reader adds up the rows that are being raised.
TEST(StripedCounterTableRaces, ABlockMadeByThreadsAtOnceLosesNoCount) {
  constexpr int kThreads = kThreadStripes + 16;
  constexpr size_t kRows = 3 * StripedCounterTable<2>::kRowsPerBlock;
  constexpr uint32_t kRounds = 20;
  const auto table = std::make_unique<StripedCounterTable<2>>();
  test::RunTogether(kThreads + 1, [&](int thread) {
    if (thread == kThreads) {
      for (uint32_t seen = 0; seen < kThreads * kRounds;) {
        const uint32_t now = table->Sum(kRows - 1, 1);
        ASSERT_GE(now, seen);
        seen = now;
      }
      return;
    }
    for (uint32_t round = 0; round < kRounds; ++round) {
      for (size_t row = 0; row < kRows; row += StripedCounterTable<2>::kRowsPerBlock / 4) {
        table->Raise(row, 0);
      }
      table->Raise(kRows - 1, 1);
    }
  });
  EXPECT_EQ(table->Sum(0, 0), kThreads * kRounds);
  EXPECT_EQ(table->Sum(kRows - 1, 1), kThreads * kRounds);
  EXPECT_EQ(table->Sum(kRows - 1, 0), 0u);
}

}  // namespace
}  // namespace quorvanta
