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
