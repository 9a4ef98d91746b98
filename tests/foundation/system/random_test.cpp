#include "foundation/system/random.h"

#include <gmock/gmock.h>
#include <intrin.h>

#include <set>

namespace quorvanta {
namespace {

TEST(Random, ARangeGivesAllOfItsValuesAndNoOthers) {
  std::set<int32_t> small, huge;
  for (int draw = 0; draw < 1000; ++draw) {
    small.insert(RSRandomInRange(0, -1, 2));
    huge.insert(RSRandomInRange(0, INT32_MIN, INT32_MAX));
  }
  EXPECT_THAT(small, testing::ElementsAre(-1, 0, 1, 2));
  EXPECT_TRUE(huge.size() > 990 && *huge.begin() < -(1 << 30) && *huge.rbegin() > 1 << 30);
  EXPECT_EQ(RSRandomInRange(0, 5, 5), 0);
  EXPECT_EQ(RSRandomInRange(0, 6, 5), 0);
}

TEST(Random, TheTimeStampCanBeHadAlone) {
  const uint64_t before = __rdtsc();
  const uint32_t drawn = RSRandom(kRandomWithoutPerformanceCounter | kRandomTimeStampOnly);
  EXPECT_LE(drawn - static_cast<uint32_t>(before), __rdtsc() - before);
}

}  // namespace
}  // namespace quorvanta
