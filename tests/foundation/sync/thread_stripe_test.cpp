/*
 * Checks that threads get separate stripes, that a stripe given back goes to the next thread, and
 * that counters split over stripes add up as one. The counter tests raise from several threads and
 * sum after these have finished.
 */
#include "foundation/sync/thread_stripe.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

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

// As Excel's threads keep theirs, the add-in's give theirs back, and the next thread takes it.
TEST(ThreadStripe, AStripeGivenBackIsHandedOutBeforeOneThatIsHeld) {
  // Static, because the callback captures nothing and stays registered after the test has
  // returned.
  static std::set<size_t> let_go;
  ThreadStripes_OnRelease([](size_t stripe) { let_go.insert(stripe); });
  const size_t kept = ThisThreadsStripe();
  std::set<size_t> given;
  // The threads run one after another and number twice the stripes, so without reuse the stripes
  // would run out.
  for (size_t thread = 0; thread < 2 * kThreadStripes; ++thread) {
    std::thread([&] {
      given.insert(ThisThreadsStripe());
      ReleaseThisThreadsStripe();
    }).join();
  }
  EXPECT_EQ(given.size(), 1u);
  EXPECT_FALSE(given.contains(kept));
  EXPECT_EQ(let_go, given);
}

TEST(StripedCounterTable, AddsUpWhatEveryThreadCountedInEachRow) {
  using Table = StripedCounterTable<2>;
  // The rows lie on both sides of a block's edge, in a far block and at the last valid row.
  const size_t rows[] = {
      0, 1, Table::kRowsPerBlock - 1, Table::kRowsPerBlock, 5000, Table::kMostRows - 1};
  Table table;
  test::RunOnThreads(6, [&](int thread) {
    for (int i = 0; i < 1000; ++i) {
      for (const size_t row : rows) table.Raise(row, thread % 2);
    }
  });
  for (const size_t row : rows) {
    // Three of the six threads raise each column, 1000 times per row.
    EXPECT_EQ(table.Sum(row, 0), 3000u) << row;
    EXPECT_EQ(table.Sum(row, 1), 3000u) << row;
  }
  EXPECT_EQ(table.Sum(2, 0), 0u);
  EXPECT_EQ(table.Sum(Table::kRowsPerBlock + 1, 1), 0u);

  // A row past the last is ignored when raised and reads as zero.
  table.Raise(Table::kMostRows, 0);
  EXPECT_EQ(table.Sum(Table::kMostRows, 0), 0u);
  // 3000 + (2^32 - 1 - 2998) is 2^32 + 1, which wraps to 1.
  table.Raise(0, 0, UINT32_MAX - 2998);
  EXPECT_EQ(table.Sum(0, 0), 1u);
}

TEST(StripedCounter, AddsUpWhatEveryThreadCountedAndWrapsAsOneCounter) {
  StripedCounter<uint32_t> counter;
  test::RunOnThreads(6, [&](int) {
    for (int i = 0; i < 1000; ++i) ++counter;
  });
  EXPECT_EQ(counter.load(), 6000u);

  // Brings the sum of 6000 to exactly 2^32, which is 0; the next step makes it 1.
  counter += UINT32_MAX - 5999;
  ++counter;
  EXPECT_EQ(counter.load(), 1u);
}

}  // namespace
}  // namespace quorvanta
