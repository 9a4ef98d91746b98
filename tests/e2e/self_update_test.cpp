#include <gmock/gmock.h>

#include "addin/config/addin_context.h"
#include "addin/update/auto_update.h"
#include "foundation/system/file.h"
#include "foundation/text/string_printf.h"
#include "tests/support/code_signing.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {
namespace {

constexpr char kPublisher[] = "Example Retail Ltd";

// A copy of the built file to open, and a signed copy of it to publish.
class SelfUpdate : public testing::Test {
 protected:
  SelfUpdate() { EXPECT_TRUE(ReplaceFileContents(addin_, old_build_)); }

  void Publish() { host_.Script("/online/excel/QuorvantaExcel64.xll", {.body = new_build_}); }
  bool Swapped() const { return ReadFileContents(addin_) == new_build_; }

  const std::wstring addin_ = ScratchFolder() + L"QuorvantaExcel64.xll";
  const std::string old_build_ = ReadFileContents(BuiltXllPath()).value();
  const std::string new_build_ = SignedBy(kPublisher, old_build_);
  DataServer host_{{.tls = Tls::Trusted}};
};

TEST_F(SelfUpdate, TheBuiltFileReplacesALoadedAddinAndOpens) {
  Publish();
  AddinContext& context = TheAddinContext();
  context.addin_path.Set(addin_);
  context.update_source.Set({.host = host_.Host(), .record = "v.test", .publisher = kPublisher});
  context.start_count = 4;
  context.auto_update_day_mask = kEveryDay;
  {
    StandInExcel excel(addin_);
    const int32_t offered = kBuildNumber + 87;
    AutoUpdate_ThreadProc(
        {.query_version_record = [&](auto) { return "all:d=" + std::to_string(offered); }});

    ASSERT_TRUE(Swapped());
    EXPECT_TRUE(ReadFileContents(addin_ + L"_" + std::to_wstring(kBuildNumber)) == old_build_);
    EXPECT_EQ(GetModuleHandleW((L"QuorvantaExcel64.xll_" + std::to_wstring(offered)).c_str()),
              nullptr);
    EXPECT_EQ(excel.Open(), 1);
  }

  // To this process, the add-in's path still means the old library.
  const std::wstring next_start = ScratchFolder() + L"NextStart.xll";
  ASSERT_TRUE(MoveFileW(addin_.c_str(), next_start.c_str()));
  EXPECT_FALSE(StandInExcel(next_start).Registrations().empty());
}

// Runs under support/with_name_server.py, whose record offers a new build and page level 7.
using WithNameServer = SelfUpdate;

TEST_F(WithNameServer, OpeningUpdatesThePagesAndTheFile) {
  WriteSettings(StringPrintf(R"({"startcount":3,"updaterecord":"versions.test",)"
                             R"("updatehost":"%s","updatepublisher":"%s"})",
                             host_.Host().c_str(), kPublisher));
  host_.Script("/online/excel/7/excel.js", {.body = "// level 7"});

  StandInExcel excel(addin_);
  ASSERT_TRUE(Eventually([&] {
    return testing::Value(ReadFileContents(SettingsPath()).value_or(""),
                          testing::HasSubstr(R"("usingreportlevel":7)"));
  }));
  EXPECT_EQ(ReadFileContents(DataFolder() + L"rr(7)_excel.js"), "// level 7");
  EXPECT_FALSE(Swapped());

  Publish();
  excel.Open();
  EXPECT_TRUE(Eventually([&] { return Swapped(); }));
}

// The settings in force are the defaults, and the file that went unread may have turned updates
// off.
TEST_F(WithNameServer, NoUpdateRunsOnceTheSettingsFileWentUnread) {
  const std::string settings = StringPrintf(R"({"startcount":3,"updaterecord":"versions.test",)"
                                            R"("updatehost":"%s","updatepublisher":"%s"})",
                                            host_.Host().c_str(), kPublisher);
  WriteDataFile(L"config.json", std::string_view(settings).substr(0, settings.size() - 1));
  host_.Script("/online/excel/7/excel.js", {.body = "// level 7"});
  Publish();

  StandInExcel excel(addin_);
  WriteDataFile(L"config.json", settings);
  excel.Open();
  EXPECT_FALSE(Eventually([&] { return host_.RequestCount() > 0; }, Milliseconds(5'000)));
  EXPECT_FALSE(Swapped());
}

}  // namespace
}  // namespace quorvanta::test
