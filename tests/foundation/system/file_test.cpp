#include "foundation/system/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/system/unique_handle.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

TEST(File, AFailedReplacementKeepsTheOldBytesAndLeavesNoDraft) {
  ASSERT_TRUE(ReplaceFileContents(L"settings", "old"));
  {
    const FileHandle in_use(CreateFileW(L"settings", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(ReplaceFileContents(L"settings", "new"));
  }
  EXPECT_EQ(ReadFileContents(L"settings"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  EXPECT_FALSE(ReplaceFileContents(L"no such folder\\settings", "new"));
  EXPECT_EQ(ReadFileContents(L"no such file"), std::nullopt);
}

TEST(File, RivalWritersNeverMixTheirBytes) {
  constexpr size_t kSize = 200'000;
  test::RunOnThreads(4, [](int writer) {
    for (int round = 0; round < 10; ++round) {
      std::ignore = ReplaceFileContents(L"shared", std::string(kSize, 'a' + writer));
      if (const auto bytes = ReadFileContents(L"shared")) {
        EXPECT_TRUE(*bytes == std::string(kSize, bytes->front()));
      }
    }
  });
  EXPECT_TRUE(FileExists(L"shared"));
}

}  // namespace
}  // namespace quorvanta
