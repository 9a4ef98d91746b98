#include "tests/support/planted_files.h"

#include <filesystem>
#include <stdexcept>

#include "foundation/system/file.h"
#include "foundation/system/win32.h"
#include "tests/support/test_folders.h"

namespace quorvanta::test {

void PlantInCurrentFolder(std::initializer_list<const wchar_t*> file_names) {
  for (const std::filesystem::path name : file_names) {
    const wchar_t* const planted =
        name.extension() == L".exe" ? L"planted_program.exe" : L"planted_library.dll";
    std::filesystem::copy_file(ProgramFolder() + planted, name);
  }
}

std::vector<std::wstring> PlantedFilesUsed() {
  std::vector<std::wstring> marks = FileNamesMatching(L"*.ran");
  for (std::wstring& mark : FileNamesMatching(L"*.loaded")) marks.push_back(std::move(mark));
  return marks;
}

std::wstring AddedLibraryFolder() {
  const std::wstring folder = ScratchFolder() + L"libraries\\";
  if (CreateDirectoryW(folder.c_str(), nullptr) && !AddDllDirectory(folder.c_str())) {
    throw std::runtime_error("the library folder cannot be added");
  }
  return folder;
}

}  // namespace quorvanta::test
