#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/system/module.h"
#include "foundation/system/process.h"
#include "tests/support/addin_imports.h"

namespace quorvanta::test {
namespace {

constexpr DWORD kNobody = 0x7FFFFFFC;

constinit bool access_refused = false;
std::optional<std::vector<DWORD>> made_up_list;  // An empty one cannot be read.

template <typename Function>
Function* Real(const char* name) {
  return FindExport<Function>(GetModuleHandleW(L"kernel32.dll"), name);
}

HANDLE WINAPI GuardedOpenProcess(DWORD access, BOOL inherit, DWORD id) {
  if (!access_refused) return Real<decltype(OpenProcess)>("OpenProcess")(access, inherit, id);
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

BOOL WINAPI ListProcesses(DWORD* ids, DWORD room, DWORD* bytes) {
  if (!made_up_list) return Real<decltype(ListProcesses)>("K32EnumProcesses")(ids, room, bytes);
  std::ranges::copy(*made_up_list, ids);
  *bytes = static_cast<DWORD>(made_up_list->size() * sizeof(DWORD));
  return *bytes != 0;
}

TEST(IsProcessAlive, LooksInTheListForAProcessThatItMayNotOpen) {
  RedirectImport(ThisModule(), L"kernel32.dll", "OpenProcess",
                 reinterpret_cast<void*>(GuardedOpenProcess));
  RedirectImport(ThisModule(), L"kernel32.dll", "K32EnumProcesses",
                 reinterpret_cast<void*>(ListProcesses));
  for (const bool refused : {false, true}) {
    access_refused = refused;
    EXPECT_EQ(IsProcessAlive(GetCurrentProcessId()), Liveness::Alive);
    EXPECT_EQ(IsProcessAlive(kNobody), Liveness::Gone);
  }

  const std::pair<size_t, Liveness> cases[] = {
      {0, Liveness::CannotTell}, {2999, Liveness::Gone}, {3000, Liveness::CannotTell}};
  for (const auto& [count, liveness] : cases) {
    made_up_list.emplace(count, 0);
    EXPECT_EQ(IsProcessAlive(kNobody), liveness) << count;
    EXPECT_EQ(IsProcessAlive(0), Liveness::Gone) << "the list of Windows has its idle process";
  }
  access_refused = false;
}

}  // namespace
}  // namespace quorvanta::test
