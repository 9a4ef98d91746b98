#include <gmock/gmock.h>

#include "addin/config/json_readers.h"
#include "foundation/system/file.h"
#include "foundation/text/base64.h"
#include "tests/e2e/pinboard_fixture.h"
#include "tests/support/child_program.h"

namespace quorvanta::test {
namespace {

// Files this large take long enough to write for a kill to land in the middle.
constexpr size_t kBallastBytes = 1'000'000;

// A kill that is aimed at the middle of a save misses it now and then, but not this often.
constexpr int kMostAimedKills = 20;

// Empty for a file that is not whole.
std::string MemberOfFile(const std::wstring& path, std::string_view name) {
  JsonDocument document;
  Json_LoadFile(document, path);
  return Json_GetString(document, name);
}

bool ProfileHasUnfinishedSave() {
  return !FileNamesMatching(ProfilePath("main") + L".*.tmp").empty();
}

// Starts a host, lets it begin to save, and kills it once `moment_has_come()`.
template <typename Predicate>
void KillHostWhen(Predicate moment_has_come) {
  const std::optional<std::string> before = ReadFileContents(ProfilePath("main"));
  const ChildProgram host(L"saving_host.exe");
  ASSERT_TRUE(Eventually([&] { return ReadFileContents(ProfilePath("main")) != before; }));
  ASSERT_TRUE(Eventually(moment_has_come));
}

void ExpectWholeFiles() {
  EXPECT_EQ(MemberOfFile(SettingsPath(), "ballast").size(), kBallastBytes);
  EXPECT_EQ(MemberOfFile(ProfilePath("main"), "name"), "main");
}

TEST(KilledHost, LeavesWholeFilesAndNothingThatHarmsTheNextOpening) {
  const std::string ballast(kBallastBytes, 'x');
  DataServer server;
  WriteSettings(R"({"ballast":")" + ballast + R"("})");
  WriteDataFile(L"server_main.json", R"({"name":"main","refserver":[")" + ballast +
                                         R"("],"node":{"pass":"secret","ip":")" + server.Url() +
                                         R"("}})");

  for (const int delay : {0, 7, 19, 43}) {
    KillHostWhen([=] {
      SleepFor(Milliseconds(delay));
      return true;
    });
    ExpectWholeFiles();
  }
  // A kill that is aimed at the middle of a save can still come too late.
  for (int kill = 0; kill < kMostAimedKills && !HasFailure() && !ProfileHasUnfinishedSave();
       ++kill) {
    KillHostWhen(ProfileHasUnfinishedSave);
    ExpectWholeFiles();
  }
  ASSERT_TRUE(ProfileHasUnfinishedSave()) << "No kill landed in the middle of a save";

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
