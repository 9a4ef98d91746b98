#include "protocol/diagnostics/random_self_test.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

using ::testing::FieldsAre;

RandomBitFaults FaultsOfDrawsSpoiltBy(uint32_t (*spoil)(uint32_t)) {
  std::mt19937 generator;
  std::vector<uint32_t> draws(20'000);
  std::ranges::generate(draws, [&] { return spoil(generator()); });
  return FindRandomBitFaults(draws);
}

TEST(RandomSelfTest, FindsStuckSkewedAndCoupledBits) {
  EXPECT_THAT(FaultsOfDrawsSpoiltBy([](uint32_t n) { return n; }), FieldsAre(0, 0, 0));
  EXPECT_THAT(FaultsOfDrawsSpoiltBy([](uint32_t n) { return n >> 1; }), FieldsAre(1, 1, 31));
  EXPECT_THAT(FaultsOfDrawsSpoiltBy([](uint32_t n) { return n | (n >> 1 & 1); }),
              FieldsAre(0, 1, 31));
  EXPECT_THAT(FaultsOfDrawsSpoiltBy([](uint32_t n) { return n << 1 | (n & 1); }),
              FieldsAre(0, 0, 1));
}

TEST(RandomSelfTest, ReportsOnlyAFault) {
  constexpr uint32_t kThorough = 21;
  ZarnLibClient client;
  client.BeginPacket("ARAY");
  EXPECT_FALSE(RSRandom_SelfTest(0, kSelfTestForceFault, client));
  EXPECT_FALSE(RSRandom_SelfTest(kRandomSelfTestMode, kThorough, client));
  EXPECT_EQ(client.GetTxLength(), 8u);

  EXPECT_TRUE(RSRandom_SelfTest(kRandomSelfTestMode, kThorough | kSelfTestForceFault, client));
  ZarnLibClient report;
  ASSERT_TRUE(client.AttachTxBuffer("DATS", 0, report, Attach::Reference));
  EXPECT_EQ(report.GetFieldText(122), "Random Numbers");
  EXPECT_EQ(report.GetFieldText(123),
            "The random number generator is sub optimal. 1 bits are stuck on or off.");
}

}  // namespace
}  // namespace quorvanta
