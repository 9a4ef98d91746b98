#pragma once

#include <string>

#include "foundation/system/win32.h"

namespace quorvanta {

// The DLL or executable that this code is linked into.
HMODULE ThisModule();

// The full path of a loaded module, however long. Null names the process's executable.
std::wstring ModulePath(HMODULE module);

// Keeps this module loaded until the process ends, whoever frees it.
void PinThisModule();

// The export of that name as a function of the given type, or null.
template <typename Function>
Function* FindExport(HMODULE module, const char* name) {
  using AnyFunction = void();
  return reinterpret_cast<Function*>(reinterpret_cast<AnyFunction*>(GetProcAddress(module, name)));
}

}  // namespace quorvanta
