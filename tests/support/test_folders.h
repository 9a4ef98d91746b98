// Where a test finds what was built, and where it may write. Folders end with a backslash.
#pragma once

#include <string>

namespace quorvanta::test {

// The folder of the test executables and of the programs and DLLs that they start or load.
std::wstring ProgramFolder();

// The add-in as it ships.
std::wstring BuiltXllPath();

// Makes an empty folder for this process, and makes it the current directory and APPDATA.
void EnterNewScratchFolder();

// That folder. Every test starts in a new one.
std::wstring ScratchFolder();

// The add-in's data folder inside it, made if need be.
std::wstring DataFolder();

}  // namespace quorvanta::test
