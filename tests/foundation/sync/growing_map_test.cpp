/*
 * Fills the map from several threads, reads it while it grows, and lets its allocations fail one
 * after another. The tests rest on FindOrAdd returning the entry that is already there, without
 * touching its value, and on Find returning null for an absent key.
 */
#include "foundation/sync/growing_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/support/failing_allocation.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

TEST(GrowingMap, ThreadsThatAddTheSameKeysShareOneEntryEach) {
  constexpr int kKeys = 500;
  GrowingMap<std::string, std::atomic<int>> counts;
  test::RunOnThreads(6, [&](int) {
    // The key is a temporary, so the map has to keep a copy. Had two threads made separate entries
    // for one key, its count would stay below 6.
    for (int key = 0; key < kKeys; ++key) ++counts.FindOrAdd(std::to_string(key));
  });

  std::vector<std::string> keys;
  counts.ForEach([&](std::string_view key, const std::atomic<int>& count) {
    EXPECT_EQ(count, 6) << key;
    keys.emplace_back(key);
  });
  ASSERT_EQ(keys.size(), static_cast<size_t>(kKeys));
  // ForEach goes in the order of the keys, here as text: "10" comes before "2".
  EXPECT_TRUE(std::ranges::is_sorted(keys));
  EXPECT_EQ(&counts.FindOrAdd(std::string_view("17")), &counts.FindOrAdd(std::string("17")));
  EXPECT_EQ(counts.Find(std::string_view("17")), &counts.FindOrAdd(std::string("17")));
  EXPECT_EQ(counts.Find(std::string_view("-1")), nullptr);
}

// Readers go on finding what they found while the slots are copied into larger ones.
TEST(GrowingMap, WhatHasBeenAddedIsFoundWhileTheMapGrows) {
  constexpr int kKeys = 20'000;
  GrowingMap<int, int> squares;
  std::atomic<int> added = 0;
  test::RunOnThreads(4, [&](int thread) {
    if (thread == 0) {
      for (int key = 0; key < kKeys; ++key) {
        squares.FindOrAdd(key, key * key);
        // Stored after the entry is in, with release order: a reader that loads n with acquire
        // order must find the keys 0 to n - 1.
        added.store(key + 1, std::memory_order_release);
      }
      return;
    }
    for (int found = 0; found < kKeys;) {
      found = added.load(std::memory_order_acquire);
      // Looks at up to 63 of the newest keys, those most likely to be added during a move to
      // larger slots. With nothing added yet, key starts at -1 and the loop is skipped.
      for (int key = found - 1; key >= 0 && key > found - 64; --key) {
        const int* const square = squares.Find(key);
        ASSERT_TRUE(square) << key;
        ASSERT_EQ(*square, key * key);
      }
    }
  });
  EXPECT_EQ(squares.Find(kKeys), nullptr);
}

// Whichever allocation of the growth fails, readers still find every entry, and the map still
// grows.
TEST(GrowingMap, AGrowthThatCannotAllocateLeavesTheMapWhole) {
  constexpr int kFull = 32;  // Half of the fewest slots: the next key makes the map grow.
  // Each round starts with a new map and fails the nth allocation of its growth. The first round
  // in which nothing failed has gone past the last allocation, and ends the test.
  for (int nth = 1;; ++nth) {
    GrowingMap<int, int> squares;
    for (int key = 0; key < kFull; ++key) squares.FindOrAdd(key, key * key);
    bool failed;
    {
      // Lives for this one call, so that the test's own allocations do not fail.
      const test::FailingAllocation failing(nth);
      try {
        squares.FindOrAdd(kFull, kFull * kFull);
      } catch (const std::bad_alloc&) {
      }
      failed = failing.HasFailed();
    }
    // What was let go is taken again, and written over.
    std::vector<std::vector<char>> reused;
    for (int i = 0; i < 16; ++i) reused.emplace_back(4096, '\xff');

    for (int key = 0; key < kFull; ++key) {
      const int* const square = squares.Find(key);
      ASSERT_TRUE(square) << "allocation " << nth << ", key " << key;
      ASSERT_EQ(*square, key * key);
    }
    // Begins with the key whose addition may have failed and goes on to 127, whose square is
    // 16129.
    for (int key = kFull; key < 4 * kFull; ++key) squares.FindOrAdd(key, key * key);
    ASSERT_EQ(*squares.Find(4 * kFull - 1), (4 * kFull - 1) * (4 * kFull - 1));
    if (!failed) break;
  }
}

TEST(GrowingMap, PairsOfAddressesAreKeysToo) {
  int a = 0, b = 0;
  GrowingMap<std::pair<const int*, const int*>, int> map;
  map.FindOrAdd(std::pair<const int*, const int*>(&a, &b), 1);
  map.FindOrAdd(std::pair<const int*, const int*>(&b, &a), 2);
  // The address pairs differ by order, and the 3 is ignored because the key is already there.
  EXPECT_EQ(map.FindOrAdd(std::pair<const int*, const int*>(&a, &b), 3), 1);
  EXPECT_EQ(map.FindOrAdd(std::pair<const int*, const int*>(&b, &a), 3), 2);
}

}  // namespace
}  // namespace quorvanta
