// Has the exports of an add-in, and shows that it was loaded by setting CANDIDATE_WAS_LOADED.

#include "foundation/system/environment.h"
#include "foundation/system/module.h"

extern "C" __declspec(dllexport) void FuncPinboard() {}
extern "C" __declspec(dllexport) int xlAutoOpen() { return 1; }

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  SetEnvironmentVariableW(L"CANDIDATE_WAS_LOADED", L"yes");

  // As a virus scanner might, keep the file open so that it cannot be renamed.
  if (!quorvanta::EnvironmentVariable(L"CANDIDATE_IS_SCANNED").empty()) {
    CreateFileW(quorvanta::ModulePath(module).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return TRUE;
}
