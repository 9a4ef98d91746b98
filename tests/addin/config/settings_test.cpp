#include "addin/config/settings.h"

#include <gmock/gmock.h>

#include "addin/config/addin_context.h"
#include "addin/config/config.h"
#include "addin/config/error_list.h"
#include "foundation/system/file.h"
#include "tests/support/config_files.h"
#include "tests/support/test_folders.h"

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

TEST(Settings, AFileWithoutAnObjectIsLeftAloneUntilSomethingIsSaved) {
  Config_Load();
  EXPECT_TRUE(FileExists(ScratchFolder() + L"Quorvanta\\QuorvantaExcel"));
  EXPECT_FALSE(FileExists(SettingsPath()));
  for (const char* text : {"", R"({"autoupdate":0)", "[]"}) {
    WriteDataFile(L"config.json", text);
    Config_Load();
    EXPECT_EQ(ReadFileContents(SettingsPath()), text);
  }

  EXPECT_TRUE(Settings_Save());
  EXPECT_EQ(ReadFileContents(SettingsPath()),
            R"({"autoupdate":1,"autoupdatedaymask":111,"autoupdatereleasetype":0,)"
            R"("usingreportlevel":0.0,"webserverport":0,"webserverautostart":0,"autocache":1,)"
            R"("startcount":0})");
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
