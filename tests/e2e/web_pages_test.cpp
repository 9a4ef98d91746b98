#include "webui/routes/web_pages.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "addin/config/config.h"
#include "foundation/system/file.h"
#include "tests/support/addin_clock.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class WebPages : public testing::Test {
 protected:
  void SetUp() override {
    WriteSettings(R"({"usingreportlevel":7.5,"updatehost":")" + host_.Host() + R"("})");
    host_.Script("/online/", {.status = 404, .body = "not a page"});
  }

  static std::optional<std::string> Cached(const std::wstring& file) {
    return ReadFileContents(DataFolder() + file);
  }

  DataServer host_{{.tls = Tls::Trusted}};
};

TEST_F(WebPages, ComeFromTheCacheElseTheLevelsFolderElseTheCommonOne) {
  WriteDataFile(L"rr(7)_cached.htm", "from the cache");
  WriteDataFile(L"rr(7)_level.js", "");
  WriteDataFile(L"rr(6)_common.css", "of an older level");
  host_.Script("/online/excel/all/", {.body = "for all levels"});
  host_.Script("/online/excel/7/level.js", {.body = "for this level"});
  const WebClient web;
  const StandInExcel excel;

  const std::array<const char*, 2> pages[] = {{"/RR/Cached.HTM?x=1.js", "from the cache"},
                                              {"/rr/level.js", "for this level"},
                                              {"/rr/common.css", "for all levels"}};
  for (const auto& [target, body] : pages) EXPECT_EQ(web.Get(target).body, body);
  host_.Stop();
  for (const auto& [target, body] : pages) EXPECT_EQ(web.Get(target).body, body);
  EXPECT_THAT(web.Get("/rr/cached.htm").raw_headers, HasSubstr(L"Content-Type: text/html"));
  EXPECT_THAT(web.Get("/rr/common.css").raw_headers, HasSubstr(L"Content-Type: text/css"));
}

TEST_F(WebPages, TheCarriedCopyStandsInUntilTheHostHasAWholePage) {
  host_.Script("/online/excel/all/quorvanta", {.body = "cut short", .cut_after = 3});
  const WebClient web;
  const StandInExcel excel;
  EXPECT_THAT(web.Get("/rr/QuorvantaExcelLog.htm").body, HasSubstr("Quorvanta Excel Log"));
  EXPECT_EQ(web.Get("/rr/nowhere.htm").status, 404);

  host_.Script("/online/excel/all/quorvanta", {.body = "hosted"});
  EXPECT_EQ(web.Get("/rr/QuorvantaExcelLog.htm").body, "hosted");
}

TEST_F(WebPages, AHostThatTricklesAPageGivesWayToTheCarriedCopyWithinTheBound) {
  // Far beyond the minute of silence and the pace that a download is held to; five steps stay short
  // of its two hours.
  constexpr Milliseconds kLongAfter{300'000};
  host_.Script("/online/excel/7/", {.body = "never whole", .trickle = Milliseconds(500)});
  const WebClient web;
  const StandInExcel excel;
  std::atomic<bool> answered = false;
  std::jthread clock_mover([&] {
    if (Eventually([&] { return host_.RequestCount("/online/excel/7/") == 1; })) {
      (void)AdvanceAddinClockUntil(kLongAfter, 5, [&] { return answered.load(); });
    }
  });
  const std::string page = web.Get("/rr/QuorvantaExcelLog.htm").body;
  answered = true;
  EXPECT_THAT(page, HasSubstr("Quorvanta Excel Log"));
  EXPECT_EQ(host_.RequestCount("/online/excel/all/quorvantaexcellog.htm"), 1);
}

TEST_F(WebPages, ANameThatCouldLeaveTheCacheIsNeitherReadNorFetched) {
  host_.Script("/online/", {.body = "anything"});
  const WebClient web;
  const StandInExcel excel;
  const std::string longest = std::string(117, 'a') + ".js";
  for (const std::string& name :
       std::vector<std::string>{"", "a.html", "a1.htm", "a/b.htm", "a\\..\\config.json", "a..htm",
                                "a%20b.htm", "a" + longest}) {
    RawClient client(web.Port());
    client.Send("GET /rr/" + name + " HTTP/1.1\r\n" + web.KeyLine() + "\r\n");
    EXPECT_THAT(client.Finish(), StartsWith("HTTP/1.1 404")) << name;
  }
  EXPECT_EQ(host_.RequestCount("/online/"), 0);
  EXPECT_EQ(web.Get("/rr/" + longest).body, "anything");
}

TEST_F(WebPages, ARefreshCountsOnlyThePagesThatItSaved) {
  WriteDataFile(L"rr(9)_excel.js", "old");
  WriteDataFile(L"rr(9)_quorvantaexcellog.htm", "old");
  WriteDataFile(L"rr(9)_pinboardwizard.htm", "old");
  const FileHandle blocked = BlockSaves(DataFolder() + L"rr(9)_pinboardwizard.htm");
  host_.Script("/online/excel/9/excel.js", {.body = "script"});
  host_.Script("/online/excel/9/pinboardwizard.htm", {.body = "wizard"});
  host_.Script("/online/excel/all/quorvantaexcelconfig.htm", {.body = "configuration"});
  host_.Script("/online/excel/all/quorvantaexcellog.htm", {.body = ""});
  Config_Load();

  EXPECT_EQ(WebPages_Refresh(9.9), 2);
  EXPECT_EQ(Cached(L"rr(9)_excel.js"), "script");
  EXPECT_EQ(Cached(L"rr(9)_quorvantaexcelconfig.htm"), "configuration");
  EXPECT_EQ(Cached(L"rr(9)_quorvantaexcellog.htm"), "old");
}

}  // namespace
}  // namespace quorvanta::test
