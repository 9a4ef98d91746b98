#include "foundation/system/module.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/system/unique_handle.h"
#include "tests/support/planted_files.h"
#include "tests/support/test_folders.h"

namespace quorvanta::test {
namespace {

TEST(OptionalLibrary, IsFoundWhereTheProcessAddedAFolderButNeverInTheCurrentOne) {
  PlantInCurrentFolder({L"optional.dll"});
  EXPECT_EQ(LoadOptionalLibrary(L"optional.dll"), nullptr);

  const std::wstring added = AddedLibraryFolder() + L"optional.dll";
  std::filesystem::copy_file(ProgramFolder() + L"planted_library.dll", added);
  const ModuleHandle library(LoadOptionalLibrary(L"optional.dll"));
  ASSERT_TRUE(library);
  EXPECT_EQ(ModulePath(library.Get()), added);
  EXPECT_THAT(PlantedFilesUsed(), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvanta::test
