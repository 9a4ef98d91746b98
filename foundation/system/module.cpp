#include "foundation/system/module.h"

#include "foundation/system/file.h"

namespace quorvanta {
namespace {

HMODULE FindThisModule(DWORD flags) {
  static constexpr wchar_t kInThisModule = 0;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | flags, &kInThisModule, &module);
  return module;
}

}  // namespace

HMODULE ThisModule() { return FindThisModule(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT); }

std::wstring ModulePath(HMODULE module) {
  for (DWORD size = MAX_PATH;; size *= 2) {
    std::wstring path(size, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), size));
    if (path.size() < size) return path;
  }
}

HMODULE LoadOptionalLibrary(std::wstring_view file_name) {
  // A library beside this one finds its own dependencies beside it too.
  const std::wstring beside = FolderOf(ModulePath(ThisModule())) + std::wstring(file_name);
  if (const HMODULE library =
          LoadLibraryExW(beside.c_str(), nullptr,
                         LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
    return library;
  }
  return LoadLibraryExW(std::wstring(file_name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void PinThisModule() { FindThisModule(GET_MODULE_HANDLE_EX_FLAG_PIN); }

}  // namespace quorvanta
