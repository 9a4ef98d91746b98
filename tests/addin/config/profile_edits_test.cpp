#include "addin/config/profile_edits.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "addin/config/config.h"
#include "addin/config/error_list.h"
#include "addin/config/server_list.h"
#include "foundation/system/file.h"
#include "tests/support/config_files.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The contents of every file in and below the scratch folder.
std::map<std::wstring, std::optional<std::string>> AllFiles() {
  std::map<std::wstring, std::optional<std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ScratchFolder())) {
    files[entry.path()] = ReadFileContents(entry.path());
  }
  return files;
}

class ProfileEdits : public testing::Test {
 protected:
  // The scratch folder is not there before SetUp.
  void SetUp() override {
    WriteProfile("main", {{"first", "u", "p"}, {"second", "u", "p"}});
    Config_Load();
    main_ = ServerList_FindByName("main");
  }

  // The profile as the next opening will find it.
  static std::shared_ptr<const ProfileContents> Saved(std::string_view name) {
    ServerProfile profile({.path = ProfilePath(name)});
    ConfigFileReader reader;
    profile.LoadJson(reader);
    return profile.Contents();
  }

  ServerProfile* main_ = nullptr;
};

TEST_F(ProfileEdits, ANewProfileIsSavedOnceUnderItsNameAndBecomesActive) {
  const size_t files_before = AllFiles().size();
  ASSERT_TRUE(ServerList_AddFromJson(
      R"({"refserver":"r","NAME":"café","ip":"h","user":"u","pass":1234,"other":[]})"));

  EXPECT_EQ(ServerList_Active(), ServerList_FindByName("caf\xE9"));
  EXPECT_EQ(ServerList_Active()->Nodes().at(0)->AuthorizationHeader(),
            L"Authorization: basic dToxMjM0\r\n");
  EXPECT_EQ(Saved("café")->nodes.at(0)->Settings().pass.Text(), "1234");
  EXPECT_EQ(Saved("café")->uuid, ServerList_Active()->Contents()->uuid);
  EXPECT_THAT(*ReadFileContents(SettingsPath()), HasSubstr(R"("activeserver":"café")"));
  EXPECT_EQ(AllFiles().size(), files_before + 2);
}

TEST_F(ProfileEdits, ARefusedProfileLeavesNoTrace) {
  WriteDataFile(L"server_unread.json", "{}");
  CreateDirectoryW((DataFolder() + L"server_x").c_str(), nullptr);
  const auto files = AllFiles();
  const std::string too_long = R"({"name":")" + std::string(300, 'n') + R"("})";
  for (const char* json :
       {"", "[]", R"({"ip":"h"})", R"({"name":""})", R"({"name":" "})", R"({"name":"MAIN"})",
        R"({"name":"Unread"})", R"({"name":"x\\..\\..\\out"})", R"({"name":"x/y"})",
        R"({"name":"main.json:stream"})", R"({"name":"a\u0000b"})", too_long.c_str()}) {
    EXPECT_FALSE(ServerList_AddFromJson(json)) << json;
  }
  EXPECT_EQ(AllFiles(), files);
  EXPECT_THAT(ServerList_All(), ElementsAre(main_));
  EXPECT_EQ(ServerList_Active(), nullptr);
}

TEST_F(ProfileEdits, ARenamedProfileKeepsItsFileAndCannotTakeAnothersName) {
  ASSERT_TRUE(ServerList_AddFromJson(R"({"name":"east"})"));
  EXPECT_FALSE(ServerProfile_ApplySetConfig(*main_, "name", "East"));
  EXPECT_TRUE(ServerProfile_ApplySetConfig(*main_, "name", "Main"));
  EXPECT_EQ(Saved("main")->name, "main");

  EXPECT_TRUE(ServerProfile_ApplySetConfig(*main_, "*new*", R"({"name":"west"})"));
  EXPECT_EQ(Saved("main")->name, "west");
  EXPECT_EQ(ServerList_Active(), main_);
}

TEST_F(ProfileEdits, ReferenceServersAreAJsonArrayOrOneALine) {
  EXPECT_TRUE(ServerProfile_ApplySetConfig(*main_, "refserver", R"(["x",["y"]])"));
  EXPECT_THAT(Saved("main")->reference_servers, ElementsAre("x", "y"));
  EXPECT_TRUE(ServerProfile_ApplySetConfig(*main_, "RefServer", " one \r\n\r\n  two\n"));
  EXPECT_FALSE(ServerProfile_ApplySetConfig(*main_, "refserver", "['x']"));
  EXPECT_THAT(Saved("main")->reference_servers, ElementsAre("one ", "two"));
}

TEST_F(ProfileEdits, AnEditedNodeServesTheNextRequestAndTheOldOneLastsAsLongAsItIsUsed) {
  auto in_use = ServerProfile_GetZarnProxy(*main_);
  const std::weak_ptr old_node = main_->Nodes()[0];
  const auto other_node = main_->Nodes()[1];
  const std::string uuid = main_->Nodes()[0]->Settings().uuid;

  ASSERT_TRUE(ServerProfile_EditNode(*main_, 0, "ip", "moved:81"));
  ASSERT_TRUE(ServerProfile_EditNode(*main_, 0, "pass", "new"));
  EXPECT_EQ(ServerProfile_GetZarnProxy(*main_)->host, "moved");
  EXPECT_THAT(ServerProfile_GetZarnProxy(*main_)->header_lines,
              ElementsAre("Authorization: basic dTpuZXc=\r\n"));
  EXPECT_EQ(Saved("main")->nodes[0]->Settings().uuid, uuid);
  EXPECT_EQ(main_->Nodes()[1], other_node);

  EXPECT_EQ(in_use->host, "first");
  in_use.reset();
  EXPECT_TRUE(old_node.expired());
}

TEST_F(ProfileEdits, AnEditThatCannotBeSavedIsReportedAndNotMade) {
  const auto files = AllFiles();
  const FileHandle blocked = BlockSaves(ProfilePath("main"));
  EXPECT_FALSE(ServerProfile_EditNode(*main_, 0, "ip", "moved"));
  EXPECT_EQ(main_->Nodes()[0]->Settings().ip, "first");
  EXPECT_EQ(AllFiles(), files);
  EXPECT_THAT(ExcelErrors_ToJson(), testing::ContainsRegex("Unable to save .*server_main.json"));
}

TEST_F(ProfileEdits, EditsAtTheSameTimeNeitherUndoEachOtherNorShareAName) {
  const char* const keys[] = {"ip", "user", "pass"};
  std::atomic<int> made = 0;
  RunOnThreads(6, [&](int thread) {
    made += ServerList_AddFromJson(R"({"name":"contested"})");
    EXPECT_TRUE(ServerProfile_EditNode(*main_, thread / 3, keys[thread % 3], "edited"));
    Config_ToJson(WrapInData::Yes);
  });
  EXPECT_EQ(made, 1);
  const auto saved = Saved("main");
  ASSERT_EQ(saved->nodes.size(), 2u);
  for (const auto& node : saved->nodes) {
    const NodeSettings& settings = node->Settings();
    EXPECT_THAT((std::array{settings.ip, settings.user, settings.pass.Text()}),
                testing::Each("edited"));
  }
}

}  // namespace
}  // namespace quorvanta::test
