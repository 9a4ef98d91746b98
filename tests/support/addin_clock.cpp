#include "tests/support/addin_clock.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <stdexcept>

#include "foundation/system/module.h"
#include "tests/support/test_folders.h"

namespace quorvanta::test {
namespace {

using TickFunction = ULONGLONG();

std::atomic<ULONGLONG> ticks_ahead = 0;

ULONGLONG AdvancedTickCount() { return GetTickCount64() + ticks_ahead; }

// The addresses of the system functions that a library calls.
std::span<TickFunction*> ImportedAddresses(HMODULE library) {
  auto* const base = reinterpret_cast<std::byte*>(library);
  const LONG headers_at = reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew;
  const auto& headers = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + headers_at)->OptionalHeader;
  const auto& [start, bytes] = headers.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
  return {reinterpret_cast<TickFunction**>(base + start), bytes / sizeof(void*)};
}

void RedirectTickCount() {
  const HMODULE addin = GetModuleHandleW(BuiltXllPath().c_str());
  if (!addin) throw std::logic_error("The add-in is not loaded.");

  const std::span<TickFunction*> imports = ImportedAddresses(addin);
  const auto slot = std::ranges::find(
      imports, FindExport<TickFunction>(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64"));
  DWORD protection;
  if (slot == imports.end() || !VirtualProtect(&*slot, sizeof *slot, PAGE_READWRITE, &protection)) {
    throw std::runtime_error("The add-in's tick count cannot be redirected.");
  }
  *slot = AdvancedTickCount;
}

}  // namespace

void AdvanceAddinClock(Milliseconds step) {
  if (ticks_ahead.fetch_add(step.count()) == 0) RedirectTickCount();
}

}  // namespace quorvanta::test
