#include "foundation/system/module.h"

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

void PinThisModule() { FindThisModule(GET_MODULE_HANDLE_EX_FLAG_PIN); }

}  // namespace quorvanta
