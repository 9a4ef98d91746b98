#include "tests/support/addin_imports.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "tests/support/test_folders.h"

namespace quorvanta::test {
namespace {

// The addresses of the system functions that a library calls.
std::span<void*> ImportedAddresses(HMODULE library) {
  auto* const base = reinterpret_cast<std::byte*>(library);
  const LONG headers_at = reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew;
  const auto& headers = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + headers_at)->OptionalHeader;
  const auto& [start, bytes] = headers.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
  return {reinterpret_cast<void**>(base + start), bytes / sizeof(void*)};
}

}  // namespace

void RedirectAddinImport(const wchar_t* library, const char* function, void* replacement) {
  const HMODULE addin = GetModuleHandleW(BuiltXllPath().c_str());
  if (!addin) throw std::logic_error("The add-in is not loaded.");
  RedirectImport(addin, library, function, replacement);
}

void RedirectImport(HMODULE module, const wchar_t* library, const char* function,
                    void* replacement) {
  const std::span<void*> imports = ImportedAddresses(module);
  const FARPROC real = GetProcAddress(GetModuleHandleW(library), function);
  const auto slot = std::ranges::find(imports, reinterpret_cast<void*>(real));
  DWORD protection;
  if (slot == imports.end() || !VirtualProtect(&*slot, sizeof *slot, PAGE_READWRITE, &protection)) {
    throw std::runtime_error(std::string(function) + " cannot be redirected.");
  }
  *slot = replacement;
}

bool RedirectImportOnce(HMODULE module, const wchar_t* library, const char* function,
                        void* replacement) {
  const std::span<void*> imports = ImportedAddresses(module);
  if (std::ranges::find(imports, replacement) != imports.end()) return true;
  const FARPROC real = GetProcAddress(GetModuleHandleW(library), function);
  if (!real || std::ranges::find(imports, reinterpret_cast<void*>(real)) == imports.end()) {
    return false;
  }
  RedirectImport(module, library, function, replacement);
  return true;
}

}  // namespace quorvanta::test
