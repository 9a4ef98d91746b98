// Files put where a careless search would find them, and the folder where a test puts the stand-in
// libraries that a careful one should find.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace quorvanta::test {

// Copies of support/programs/planted_program.cpp (for a name ending in ".exe") and of
// support/libraries/planted_library.cpp (for any other), put in the current folder under those
// names. Each leaves a mark beside itself if it is ever run or loaded.
void PlantInCurrentFolder(std::initializer_list<const wchar_t*> file_names);

// The marks of those that were, such as "ipconfig.exe.ran" or "pelvane.dll.loaded".
std::vector<std::wstring> PlantedFilesUsed();

// A folder of the scratch folder that this process has added to those where the system's safe
// search finds libraries, made at the first call. Ends with a backslash.
std::wstring AddedLibraryFolder();

}  // namespace quorvanta::test
