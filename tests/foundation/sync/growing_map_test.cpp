#include "foundation/sync/growing_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

TEST(GrowingMap, ThreadsThatAddTheSameKeysShareOneEntryEach) {
  constexpr int kKeys = 500;
  GrowingMap<std::string, std::atomic<int>> counts;
  test::RunOnThreads(6, [&](int) {
    for (int key = 0; key < kKeys; ++key) ++counts.FindOrAdd(std::to_string(key));
  });

  std::vector<std::string> keys;
  counts.ForEach([&](std::string_view key, const std::atomic<int>& count) {
    EXPECT_EQ(count, 6) << key;
    keys.emplace_back(key);
  });
  ASSERT_EQ(keys.size(), static_cast<size_t>(kKeys));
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
        added.store(key + 1, std::memory_order_release);
      }
      return;
    }
    for (int found = 0; found < kKeys;) {
      found = added.load(std::memory_order_acquire);
      for (int key = found - 1; key >= 0 && key > found - 64; --key) {
        const int* const square = squares.Find(key);
        ASSERT_TRUE(square) << key;
        ASSERT_EQ(*square, key * key);
      }
    }
  });
  EXPECT_EQ(squares.Find(kKeys), nullptr);
}

TEST(GrowingMap, PairsOfAddressesAreKeysToo) {
  int a = 0, b = 0;
  GrowingMap<std::pair<const int*, const int*>, int> map;
  map.FindOrAdd(std::pair<const int*, const int*>(&a, &b), 1);
  map.FindOrAdd(std::pair<const int*, const int*>(&b, &a), 2);
  EXPECT_EQ(map.FindOrAdd(std::pair<const int*, const int*>(&a, &b), 3), 1);
  EXPECT_EQ(map.FindOrAdd(std::pair<const int*, const int*>(&b, &a), 3), 2);
}

}  // namespace
}  // namespace quorvanta
