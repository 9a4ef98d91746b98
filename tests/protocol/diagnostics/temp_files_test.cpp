#include "protocol/diagnostics/temp_files.h"

#include <gmock/gmock.h>

#include <regex>

#include "foundation/system/file.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta {
namespace {

using namespace std::chrono_literals;

void MakeFile(const std::wstring& path, std::chrono::seconds age) {
  constexpr uint64_t kTicksPerSecond = 10'000'000;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto written = std::bit_cast<FILETIME>(
      std::bit_cast<uint64_t>(now) - static_cast<uint64_t>(age.count()) * kTicksPerSecond);
  const FileHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &written));
}

TEST(TempFiles, NamesCountUpAndTellTheirTimeOut) {
  const std::pair<std::wstring, const wchar_t*> cases[] = {
      {RSTempFile_MakeName(L"C:\\T\\", 30s), LR"(C:\\T\\temp_\d+_\d+_-?\d+_2\.tmo_30)"},
      {RSTempFile_MakeName(L"C:\\T", 0s), LR"(C:\\T\\temp_\d+_\d+_-?\d+_3\.tmp)"},
      {RSTempFile_MakeName(L"", 1s), LR"(temp_\d+_\d+_-?\d+_\d+_4\.tmo_1)"},
  };
  for (const auto& [name, form] : cases) {
    EXPECT_TRUE(std::regex_match(name, std::wregex(form))) << name;
  }
}

TEST(TempFiles, CleanupDeletesWhatHasExpiredInItsFolderAlone) {
  const std::pair<const wchar_t*, bool> files_and_whether_they_stay[] = {
      {L"work\\temp_1_2_3_4.tmo_600", false},
      {L"work\\temp_1.tmo_", false},
      {L"work\\temp_1_2_3_4.tmo_900", true},
      {L"work\\temp_1.tmo_99999999999999999999", true},
      {L"work\\temp_1.tmp", true},
      {L"work\\other.tmo_1", true},
      {L"worktemp_1.tmo_1", true},
      {L"temp_1.tmo_1", true},
  };
  ASSERT_TRUE(CreateDirectoryW(L"work", nullptr));
  for (const wchar_t* folder : {L"work", L"work\\"}) {
    for (const auto& [path, stays] : files_and_whether_they_stay) MakeFile(path, 601s);
    RSTempFile_Cleanup(folder);
    RSTempFile_Cleanup(std::wstring(300, L'x'));
    for (const auto& [path, stays] : files_and_whether_they_stay) {
      EXPECT_EQ(FileExists(path), stays) << path;
    }
  }

  RSTempFile_Cleanup(L"");
  EXPECT_FALSE(FileExists(L"temp_1.tmo_1"));
}

}  // namespace
}  // namespace quorvanta
