#include "addin/config/config_file.h"

#include <gmock/gmock.h>

#include <thread>

#include "addin/config/error_list.h"
#include "foundation/system/file.h"
#include "tests/support/config_files.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

using testing::HasSubstr;

std::wstring MainPath() { return DataFolder() + L"server_main.json"; }

FileHandle HoldWithoutSharing(const std::wstring& path) {
  return FileHandle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(ConfigFileReader, PutsAsideWhatIsNotAnObjectAndSaysWhy) {
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  const std::wstring path = MainPath();
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {R"({"autoupdate":0)", "is not valid JSON at line 1, column 16"},
      {"{\n  \"a\": 1,\n  \"é\" 2\n}", "is not valid JSON at line 3, column 7"},
      {"\xEF\xBB\xBF{\"a\":1,}", "is not valid JSON at line 1, column 8"},
      {R"({"big":1e400})", "is not valid JSON at line 1, column 8"},
      {R"({"a":)" + deep + "}", "is nested more than 256 deep"},
      {"[1]", "does not hold a JSON object"},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    WriteDataFile(L"server_main.json", text);
    JsonDocument document;
    EXPECT_EQ(ConfigFileReader().Read(path, document, "More to know"), FileFound::PutAside);
    EXPECT_TRUE(document.IsNull());
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(ReadFileContents(path + L".unreadable"), text);
    EXPECT_THAT(ExcelErrors_ToJson(), HasSubstr(std::string("unreadable, since it ") + why));
    EXPECT_THAT(ExcelErrors_ToJson(), HasSubstr("goes on as without it. More to know"));
    DeleteFileW((path + L".unreadable").c_str());
  }
}

TEST(ConfigFileReader, OverwritesNoFileThatWasPutAsideBefore) {
  const std::wstring path = MainPath();
  for (const char* text : {"{1", "{2", "{3"}) {
    WriteDataFile(L"server_main.json", text);
    JsonDocument document;
    ConfigFileReader().Read(path, document);
  }
  EXPECT_EQ(ReadFileContents(path + L".unreadable"), "{1");
  EXPECT_EQ(ReadFileContents(path + L".2.unreadable"), "{2");
  EXPECT_EQ(ReadFileContents(path + L".3.unreadable"), "{3");
}

TEST(ConfigFileReader, AMissingOrEmptyFileIsLeftAsItIs) {
  const std::wstring path = MainPath();
  JsonDocument document;
  ASSERT_TRUE(ParseJson(R"({"earlier":1})", document));
  EXPECT_EQ(ConfigFileReader().Read(path, document), FileFound::Missing);
  EXPECT_TRUE(document.IsNull());
  WriteDataFile(L"server_main.json", "{");
  EXPECT_EQ(ConfigFileReader().Read(path, document), FileFound::Empty);
  EXPECT_EQ(ReadFileContents(path), "{");
  EXPECT_EQ(ExcelErrors_ToJson(), R"({"data":{"errors":[]}})");
}

TEST(ConfigFileReader, AFileInUseIsTriedAgainWithinOneAllowanceForAll) {
  const std::wstring path = MainPath();
  WriteDataFile(L"server_main.json", R"({"a":1})");
  WriteDataFile(L"server_other.json", R"({"b":1})");
  {
    FileHandle held = HoldWithoutSharing(path);
    std::jthread release([&] {
      SleepFor(Milliseconds(200));
      held.Reset();
    });
    JsonDocument document;
    EXPECT_EQ(ConfigFileReader(kPatience).Read(path, document), FileFound::Object);
    EXPECT_TRUE(document.HasMember("a"));
  }

  ConfigFileReader reader(Milliseconds(100));
  const FileHandle held = HoldWithoutSharing(path);
  const FileHandle other = HoldWithoutSharing(DataFolder() + L"server_other.json");
  JsonDocument document;
  EXPECT_EQ(reader.Read(path, document, "More to know"), FileFound::Held);
  EXPECT_EQ(reader.Read(DataFolder() + L"server_other.json", document), FileFound::Held);
  EXPECT_THAT(ExcelErrors_ToJson(),
              HasSubstr("server_main.json at opening: another program has it open. It is left as "
                        "it is, and nothing is saved to it until the add-in is opened again. More "
                        "to know"));
  WriteDataFile(L"config.json", "{}");
  EXPECT_EQ(reader.Read(DataFolder() + L"config.json", document), FileFound::Object);

  const std::wstring folder = DataFolder() + L"server_folder.json";
  CreateDirectoryW(folder.c_str(), nullptr);
  EXPECT_EQ(reader.Read(folder, document), FileFound::Held);
  EXPECT_THAT(ExcelErrors_ToJson(), HasSubstr("server_folder.json at opening: error 5. It is"));
}

// A reader may share reading but not deleting, which keeps the file from being renamed.
TEST(ConfigFileReader, ADamagedFileThatCannotBeRenamedIsHeld) {
  const std::wstring path = MainPath();
  WriteDataFile(L"server_main.json", "{damaged");
  const FileHandle reading(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  JsonDocument document;
  EXPECT_EQ(ConfigFileReader(Milliseconds(0)).Read(path, document), FileFound::Held);
  EXPECT_EQ(ReadFileContents(path), "{damaged");
  EXPECT_THAT(ExcelErrors_ToJson(), HasSubstr("column 2, and it could not be renamed"));
}

}  // namespace
}  // namespace quorvanta::test
