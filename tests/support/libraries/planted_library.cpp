// Stands in for a library that somebody has put where an optional library of the same name might be
// looked for. If it is ever loaded, it leaves a file beside itself that says so.

#include <string>

#include "foundation/system/module.h"
#include "foundation/system/unique_handle.h"

BOOL WINAPI DllMain(HINSTANCE library, DWORD reason, void*) {
  using namespace quorvanta;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  // Only the kernel may be called while the loader holds its lock.
  const std::wstring mark = ModulePath(library) + L".loaded";
  const FileHandle file(CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  return TRUE;
}
