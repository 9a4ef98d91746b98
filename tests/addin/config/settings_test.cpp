#include "addin/config/settings.h"

#include <gmock/gmock.h>

#include "addin/config/addin_context.h"
#include "addin/config/config.h"
#include "addin/config/error_list.h"
#include "addin/config/server_list.h"
#include "foundation/system/file.h"
#include "tests/support/config_files.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

using testing::HasSubstr;
using testing::Optional;

const AddinContext& context = TheAddinContext();

TEST(Settings, OpeningCompletesTheFileAndKeepsWhatItDoesNotKnow) {
  WriteSettings(R"({"mine":[0.1,{"a":null}],"autoupdate":0,"startcount":"7",
                    "usingreportlevel":"12.5","activeserver":"gone","updatehost":"localhost:1"})");
  Config_Load([] { ADD_FAILURE() << "the web server was not asked for"; });

  EXPECT_EQ(context.PageLevel(), 12);
  EXPECT_EQ(context.update_source.Get().host, "localhost:1");
  EXPECT_EQ(ReadFileContents(SettingsPath()),
            R"({"mine":[0.1,{"a":null}],"autoupdate":0,"startcount":8,"usingreportlevel":12.5,)"
            R"("activeserver":"gone","updatehost":"localhost:1","autoupdatedaymask":127,)"
            R"("autoupdatereleasetype":0,"webserverport":0,"webserverautostart":0,"autocache":1})");
}

TEST(Settings, AMissingOrEmptyFileIsLeftAloneUntilSomethingIsSaved) {
  Config_Load();
  EXPECT_TRUE(FileExists(ScratchFolder() + L"Quorvanta\\QuorvantaExcel"));
  EXPECT_FALSE(FileExists(SettingsPath()));
  WriteDataFile(L"config.json", " ");
  Config_Load();
  EXPECT_EQ(ReadFileContents(SettingsPath()), " ");

  EXPECT_TRUE(Settings_Save());
  EXPECT_EQ(ReadFileContents(SettingsPath()),
            R"({"autoupdate":1,"autoupdatedaymask":111,"autoupdatereleasetype":0,)"
            R"("usingreportlevel":0.0,"webserverport":0,"webserverautostart":0,"autocache":1,)"
            R"("startcount":0})");
  EXPECT_FALSE(context.settings_went_unread);
}

// A second opening gives what a first one with the same file would give.
TEST(Settings, EachOpeningForgetsWhatTheOneBeforeRead) {
  WriteProfile("a", {});
  WriteProfile("b", {});
  WriteSettings(R"({"autoupdate":0,"autoupdatedaymask":3,"activeserver":"b","mine":1})");
  Config_Load();
  ASSERT_EQ(context.active_profile.load()->Name(), "b");

  for (const char* text : {"", "[]"}) {
    SCOPED_TRACE(text);
    WriteDataFile(L"config.json", text);
    Config_Load();
    EXPECT_EQ(context.auto_update, 1);
    EXPECT_EQ(context.auto_update_day_mask, kEveryDayButThursday);
    EXPECT_EQ(context.active_profile, nullptr);
    EXPECT_EQ(ReadFileContents(SettingsPath()).value_or("none"), *text ? "none" : "");
  }
  DeleteFileW(SettingsPath().c_str());
  Config_Load();
  EXPECT_FALSE(FileExists(SettingsPath()));

  // Saved by a thread of the add-in.
  ServerList_ActivateFirst();
  EXPECT_TRUE(Eventually([] {
    return ReadFileContents(SettingsPath()) ==
           R"({"autoupdate":1,"autoupdatedaymask":111,"autoupdatereleasetype":0,)"
           R"("usingreportlevel":0.0,"webserverport":0,"webserverautostart":0,"autocache":1,)"
           R"("startcount":0,"activeserver":"a"})";
  }));
}

// The user may have turned updates off in a file that is not read; none of their settings is lost.
TEST(Settings, AFileThatIsNotReadIsNeverWrittenAndStopsSelfUpdate) {
  constexpr std::string_view kMine = R"({"autoupdate":0,"activeserver":"a")";
  WriteProfile("a", {});
  WriteDataFile(L"config.json", kMine);
  Config_Load();
  EXPECT_EQ(ReadFileContents(SettingsPath() + L".unreadable"), kMine);
  EXPECT_TRUE(context.settings_went_unread);
  EXPECT_EQ(context.auto_update_day_mask, kEveryDayButThursday);
  EXPECT_TRUE(Settings_Save());
  EXPECT_THAT(ReadFileContents(SettingsPath()), Optional(HasSubstr(R"("autoupdate":1,)")));

  const std::string fresh = ReadFileContents(SettingsPath()).value();
  {
    const FileHandle held(
        CreateFileW(SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    Config_Load();
  }
  EXPECT_FALSE(Settings_Change("autocache", 0));
  EXPECT_FALSE(Settings_Save());
  ServerList_ActivateFirst();
  EXPECT_EQ(ReadFileContents(SettingsPath()), fresh);
  EXPECT_THAT(ExcelErrors_ToJson(),
              testing::ContainsRegex("Unable to read .*config.json at opening: another program "
                                     "has it open.*Self-update is off"));

  Config_Load();
  EXPECT_TRUE(Settings_Change("autocache", 0));
  EXPECT_TRUE(context.settings_went_unread);
}

TEST(Settings, WithoutAnApplicationDataFolderTheyLieInTheCurrentDirectory) {
  ASSERT_TRUE(ReplaceFileContents(L"config.json", R"({"webserverautostart":true})"));
  SetEnvironmentVariableW(L"APPDATA", nullptr);
  int starts = 0;
  Config_Load([&] { ++starts; });
  EXPECT_EQ(starts, 1);
  EXPECT_THAT(ReadFileContents(L"config.json"), Optional(HasSubstr(R"("startcount":1)")));
}

TEST(Settings, AFailedSaveIsReportedAndChangesNothing) {
  WriteSettings("{}");
  Config_Load();
  const auto before = ReadFileContents(SettingsPath());
  {
    const FileHandle blocked = BlockSaves(SettingsPath());
    EXPECT_FALSE(Settings_Change("autocache", 0));
  }
  EXPECT_EQ(context.auto_cache, 1);
  EXPECT_EQ(ReadFileContents(SettingsPath()), before);
  EXPECT_THAT(ExcelErrors_ToJson(), testing::ContainsRegex("Unable to save .*config.json"));

  EXPECT_TRUE(Settings_Change("AutoCache", 0));
  EXPECT_EQ(context.auto_cache, 0);
}

}  // namespace
}  // namespace quorvanta::test
