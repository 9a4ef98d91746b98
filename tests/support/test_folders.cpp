/*
 * Derives the tests' folders from the path of the running program and from APPDATA.
 * EnterNewScratchFolder has to run first, because it points APPDATA to a fresh folder, from which
 * ScratchFolder and DataFolder then build their paths.
 */
#include "tests/support/test_folders.h"

#include <filesystem>

#include "foundation/system/environment.h"
#include "foundation/system/file.h"
#include "foundation/system/module.h"

namespace quorvanta::test {

std::wstring ProgramFolder() { return FolderOf(ModulePath(nullptr)); }

std::wstring BuiltXllPath() {
  return std::filesystem::path(ProgramFolder() + L"..\\QuorvantaExcel64.xll").lexically_normal();
}

void EnterNewScratchFolder() {
  const std::wstring parent = ProgramFolder() + L"scratch\\";
  CreateDirectoryW(parent.c_str(), nullptr);

  // Wine reuses process ids quickly.
  const std::wstring stem = parent + std::to_wstring(GetCurrentProcessId()) + L"-";
  std::wstring folder;
  for (int serial = 1;; ++serial) {
    folder = stem + std::to_wstring(serial);
    // Creating the folder is itself the test whether its name is free, so two processes cannot
    // both take it. If 1234-1 exists, 1234-2 is tried, and any other failure ends the search.
    if (CreateDirectoryW(folder.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no scratch folder");
  }
  SetCurrentDirectoryW(folder.c_str());
  SetEnvironmentVariableW(L"APPDATA", folder.c_str());
}

std::wstring ScratchFolder() { return EnvironmentVariable(L"APPDATA") + L"\\"; }

std::wstring DataFolder() {
  const std::wstring folder = ScratchFolder() + L"Quorvanta\\QuorvantaExcel";
  std::filesystem::create_directories(folder);
  return folder + L"\\";
}

}  // namespace quorvanta::test
