#include <gmock/gmock.h>

#include "addin/config/json_readers.h"
#include "foundation/system/file.h"
#include "foundation/text/encodings.h"
#include "tests/e2e/pinboard_fixture.h"
#include "tests/support/child_program.h"

namespace quorvanta::test {
namespace {

// Files this large take long enough to write for a kill to land in the middle.
constexpr size_t kBallastBytes = 1'000'000;

// Empty for a file that is not whole.
std::string MemberOfFile(const std::wstring& path, std::string_view name) {
  JsonDocument document;
  Json_LoadFile(document, path);
  return Json_GetString(document, name);
}

bool HasUnfinishedSave(const std::wstring& path) {
  return !FileNamesMatching(path + L".?*.*").empty();
}

void KillWhileSaving(Milliseconds delay) {
  const std::optional<std::string> before = ReadFileContents(ProfilePath("main"));
  const ChildProgram host(L"saving_host.exe");
  ASSERT_TRUE(Eventually([&] { return ReadFileContents(ProfilePath("main")) != before; }));
  ASSERT_FALSE(host.WaitForExit(delay));
}

TEST(KilledHost, LeavesWholeFilesAndNothingThatHarmsTheNextOpening) {
  constexpr int kFewestKills = 6;
  constexpr int kMostKills = 200;
  const std::string ballast(kBallastBytes, 'x');
  DataServer server;
  WriteSettings(R"({"ballast":")" + ballast + R"("})");
  WriteDataFile(L"server_main.json", R"({"name":"main","refserver":[")" + ballast +
                                         R"("],"node":{"pass":"secret","ip":")" + server.Url() +
                                         R"("}})");

  for (int kill = 0; kill < kFewestKills || !HasUnfinishedSave(ProfilePath("main")); ++kill) {
    ASSERT_LT(kill, kMostKills);
    ASSERT_NO_FATAL_FAILURE(KillWhileSaving(Milliseconds(kill * 7 % 50)));
    ASSERT_EQ(MemberOfFile(SettingsPath(), "ballast").size(), kBallastBytes) << "kill " << kill;
    ASSERT_EQ(MemberOfFile(ProfilePath("main"), "name"), "main") << "kill " << kill;
  }

  const WebClient web;
  StandInExcel excel;
  EXPECT_EQ(web.Data("/excelconfig.json")["servers"].Size(), 1u);
  EXPECT_EQ(web.SetConfig("server[0].node[0].user", "ana"), 200);
  EXPECT_EQ(excel.Calculate(Pinboard({"sum", "2", "3"})), 5);
  EXPECT_EQ(server.Requests().at(0).headers["authorization"],
            "basic " + Base64Encoded("ana:secret"));
  EXPECT_THAT(web.Errors(), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvanta::test
