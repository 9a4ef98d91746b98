#include "protocol/diagnostics/unique_id.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "foundation/text/base32.h"
#include "protocol/diagnostics/host_identity.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

TEST(UniqueId, IsWrittenInItsOwnBase32) {
  EXPECT_EQ(UniqueId_Base32Encode(AsBytes("abc")), "MFRGG");
  EXPECT_EQ(UniqueId_Base32Encode(AsBytes("\xFF\xFF")), "555Q");
  const UniqueIdParts parts{.utc = {2026, 12, 6, 19, 9, 42, 52, 0},
                            .host = {0x00, 0x15, 0x5D, 0x01, 0x02, 0x03},
                            .thread_id = 0x1234,
                            .counter = (1 << 30) + 1};
  EXPECT_EQ(UniqueId_Base32Encode(parts.ToRecord()), "KEP3WJQACVOQCAQDTK3DIEQAAAAQAACA");
}

TEST(UniqueId, NeverRepeatsAcrossThreads) {
  std::vector<std::string> made[4];
  test::RunOnThreads(4, [&](int thread) {
    for (int round = 0; round < 500; ++round) {
      made[thread].push_back(thread < 2 ? UniqueId_New() : UniqueId_AsString());
    }
  });
  std::set<std::string> ids;
  std::set<char> initials[4];
  for (int thread = 0; thread < 4; ++thread) {
    for (const std::string& id : made[thread]) {
      ASSERT_EQ(id.size(), kUniqueIdLength);
      ids.insert(id);
      initials[thread].insert(id.front());
    }
  }
  EXPECT_EQ(ids.size(), 2000u);
  EXPECT_THAT(initials[0], testing::ElementsAre('K'));
  EXPECT_GT(initials[3].size(), 20u);
}

TEST(UniqueId, FillsAndTerminatesTheCallersBuffer) {
  std::array<char, kUniqueIdLength + 1> text;
  text.fill('!');
  UniqueId_NewText(text);
  EXPECT_EQ(std::string_view(text.data(), text.size()).find_first_not_of(kIdentifierAlphabet),
            kUniqueIdLength);
  EXPECT_EQ(text.back(), '\0');
}

TEST(UniqueId, CanBeDerivedFromTexts) {
  EXPECT_EQ(UniqueId_FromText("abc"), "MAAVBGB93JH7BVUWH84SRYL5OIAAAAAA");
  EXPECT_EQ(UniqueId_MakeFixed("ab1-3", "x9."), "FIXABAA3AAAAAAAAAAAAAAAAAAAAX9OC");
  EXPECT_EQ(UniqueId_MakeFixed("sixteencharacter", "abcdefghijklmnopqrst"),
            "FIXAAAAAAAAAAAAAEFGHIJKLMNOPQRST");
  EXPECT_EQ(UniqueId_MakeFixed("b", std::string(40, '\xFF')), std::string(32, 'P'));
}

TEST(HostIdentity, FollowsTheWorkingFolderWhileTheKeyStays) {
  const std::string key = RSGeneral_HostKey();
  EXPECT_EQ(key.size(), 26u);
  EXPECT_TRUE(DecodeIdentifierText(key).starts_with(std::string_view("\x0A\0", 2)));
  EXPECT_EQ(AsText(RSFlow_HostIdentity(0)->GetTxBuffer()), std::string("DATS\x2B\0\0\0"
                                                                       "E\x64\x0A\0\0\0t\x71\x1A",
                                                                       17) +
                                                               key);

  std::filesystem::create_directory("elsewhere");
  std::filesystem::current_path("elsewhere");
  EXPECT_NE(RSFlow_HostIdentity(10)->GetFieldText(kHostKeyField), key);
  EXPECT_EQ(RSGeneral_HostKey(), key);
  for (const int level : {-1, 1, 9}) EXPECT_EQ(RSFlow_HostIdentity(level), nullptr);
}

}  // namespace
}  // namespace quorvanta
