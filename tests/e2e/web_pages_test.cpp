#include "webui/routes/web_pages.h"

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "addin/config/config.h"
#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "tests/support/addin_clock.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using testing::AnyOf;
using testing::Each;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

constexpr Milliseconds kLongestWaitForHost{10'000};
constexpr Milliseconds kPauseAfterFailure = std::chrono::minutes(10);

class WebPages : public testing::Test {
 protected:
  void SetUp() override {
    WriteSettings(R"({"usingreportlevel":7.5,"updatehost":")" + host_.Host() + R"("})");
    host_.Script("/online/", {.status = 404, .body = "not a page"});
  }

  // The host has the page of this level, "hosted", and keeps it back until it is released.
  void HoldBack(const std::string& name) {
    host_.Script("/online/excel/7/" + name, {.body = "hosted"});
    host_.Hold("/online/excel/7/");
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

TEST_F(WebPages, WhatTheHostDidNotGiveIsAskedForAgainAfterTenMinutes) {
  host_.Script("/online/excel/all/nowhere.htm", {.body = "cut short", .cut_after = 3});
  const WebClient web;
  const StandInExcel excel;
  for (int load = 0; load < 10; ++load) {
    EXPECT_THAT(web.Get("/rr/QuorvantaExcelLog.htm").body, HasSubstr("Quorvanta Excel Log"));
    EXPECT_EQ(web.Get("/rr/nowhere.htm").status, 404);
  }
  EXPECT_EQ(host_.RequestCount("/quorvantaexcellog.htm"), 2);
  EXPECT_EQ(host_.RequestCount("/nowhere.htm"), 2);

  host_.Script("/online/excel/all/", {.body = "hosted"});
  AdvanceAddinClock(kPauseAfterFailure);
  EXPECT_EQ(web.Get("/rr/quorvantaexcellog.htm").body, "hosted");
  EXPECT_EQ(web.Get("/rr/nowhere.htm").body, "hosted");
  EXPECT_EQ(Cached(L"rr(7)_quorvantaexcellog.htm"), "hosted");
}

TEST_F(WebPages, TheAddinsOwnFilesAreNeitherFetchedNorReadFromTheCache) {
  WriteDataFile(L"rr(7)_carried.css", "planted");
  host_.Script("/online/", {.body = "hosted"});
  const WebClient web;
  const StandInExcel excel;
  for (const char* name : {"carried.css", "carried_log.js", "Carried_Settings.js"}) {
    const HttpResponse page = web.Get(std::string("/rr/") + name);
    EXPECT_EQ(page.status, 200) << name;
    EXPECT_THAT(page.body, Not(AnyOf(IsEmpty(), "planted", "hosted"))) << name;
  }
  EXPECT_EQ(web.Get("/rr/carried_nothing.js").status, 404);
  EXPECT_EQ(host_.RequestCount("/online/"), 0);
}

TEST_F(WebPages, ASilentHostHoldsAPageForTenSecondsAtMostAndWhatComesLaterIsKept) {
  HoldBack("quorvantaexcellog.htm");
  const WebClient web;
  const StandInExcel excel;
  std::string first_load;
  {
    const std::jthread load([&] { first_load = web.Get("/rr/quorvantaexcellog.htm").body; });
    ASSERT_TRUE(Eventually([&] { return host_.RequestCount("/online/excel/7/") == 1; }));
    AdvanceAddinClock(kLongestWaitForHost);
  }
  EXPECT_THAT(first_load, HasSubstr("Quorvanta Excel Log"));
  EXPECT_THAT(web.Get("/rr/quorvantaexcellog.htm").body, HasSubstr("Quorvanta Excel Log"));

  host_.Release();
  EXPECT_TRUE(Eventually([&] { return Cached(L"rr(7)_quorvantaexcellog.htm") == "hosted"; }));
  EXPECT_EQ(web.Get("/rr/quorvantaexcellog.htm").body, "hosted");
  EXPECT_EQ(host_.RequestCount("/online/"), 1);
}

TEST_F(WebPages, RequestsForAPageThatIsOnItsWayWaitForItsOneDownload) {
  HoldBack("uploadwizard.htm");
  const WebClient web;
  const StandInExcel excel;
  std::array<std::string, 3> pages;
  {
    std::vector<std::jthread> loads;
    for (std::string& page : pages) {
      loads.emplace_back([&] { page = web.Get("/rr/uploadwizard.htm").body; });
    }
    ASSERT_TRUE(Eventually([&] { return host_.RequestCount("/online/") == 1; }));
    SleepFor(Milliseconds(500));
    host_.Release();
  }
  EXPECT_THAT(pages, Each("hosted"));
  EXPECT_EQ(host_.RequestCount("/online/"), 1);
}

TEST_F(WebPages, AHostThatTricklesAPageGivesWayToTheCarriedCopy) {
  // Far beyond the wait for the host, the silence and the pace that a download is held to; five
  // steps stay short of its two hours.
  constexpr Milliseconds kLongAfter{300'000};
  host_.Script("/online/excel/7/", {.body = "never whole", .trickle = Milliseconds(500)});
  const WebClient web;
  const StandInExcel excel;
  std::atomic<bool> answered = false;
  std::jthread clock_mover([&] {
    if (Eventually([&] { return host_.RequestCount("/online/excel/7/") == 1; })) {
      (void)AdvanceAddinClockUntil(
          kLongAfter, 5, [&] { return answered && host_.RequestCount("/online/excel/all/") == 1; });
    }
  });
  const std::string page = web.Get("/rr/QuorvantaExcelLog.htm").body;
  answered = true;
  EXPECT_THAT(page, HasSubstr("Quorvanta Excel Log"));
  clock_mover.join();
  EXPECT_EQ(host_.RequestCount("/online/excel/all/quorvantaexcellog.htm"), 1);
}

// A download may be silent for as long as the system would wait for a read, 30 s; one that is
// given up is asked of the folder for all levels, and one that comes whole is kept.
TEST_F(WebPages, AHostThatPausesIsWaitedForAsLongAsTheSystemWouldWait) {
  using namespace std::chrono_literals;
  const struct {
    const char* page;
    Milliseconds pause;
    bool given_up;
  } cases[] = {{"slow.htm", 25s, false}, {"slower.htm", 40s, true}};
  const WebClient web;
  const StandInExcel excel;
  for (const auto& [page, pause, given_up] : cases) {
    SCOPED_TRACE(page);
    const std::string source = std::string("/online/excel/7/") + page;
    host_.Script(source, {.body = "whole page", .step_bytes = 5}, 1);
    {
      const std::jthread clock_mover([&] {
        if (!Eventually([&] { return host_.RequestCount(source) == 1; })) return;
        SleepFor(500ms);  // The pace counts from when the add-in has read the headers.
        StepAfter(host_, 1s);
        StepAfter(host_, pause);
      });
      (void)web.Get(std::string("/rr/") + page);
    }
    const std::string common = std::string("/online/excel/all/") + page;
    if (given_up) {
      EXPECT_TRUE(Eventually([&] { return host_.RequestCount(common) == 1; }));
    } else {
      EXPECT_TRUE(Eventually([&] { return Cached(L"rr(7)_" + WidenBytes(page)) == "whole page"; }));
      EXPECT_EQ(host_.RequestCount(common), 0);
    }
  }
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
