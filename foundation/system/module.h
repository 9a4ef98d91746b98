#pragma once

#include <string>
#include <string_view>

#include "foundation/system/win32.h"

namespace quorvanta {

// The DLL or executable that this code is linked into.
HMODULE ThisModule();

// The full path of a loaded module, however long. Null names the process's executable.
std::wstring ModulePath(HMODULE module);

// A library that the code can do without, by its file name: from the folder of this module, else
// where the system's safe search looks (the program's folder, System32 and folders that the
// process has added). Never from the current folder or along PATH, where a workbook or a download
// may bring a file of any name. Null when it is in none of them.
HMODULE LoadOptionalLibrary(std::wstring_view file_name);

// Keeps this module loaded until the process ends, whoever frees it.
void PinThisModule();

// The export of that name as a function of the given type, or null.
template <typename Function>
Function* FindExport(HMODULE module, const char* name) {
  using AnyFunction = void();
  return reinterpret_cast<Function*>(reinterpret_cast<AnyFunction*>(GetProcAddress(module, name)));
}

}  // namespace quorvanta
