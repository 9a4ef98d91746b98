#include "tests/support/addin_clock.h"

#include <atomic>

#include "tests/support/addin_imports.h"

namespace quorvanta::test {
namespace {

std::atomic<ULONGLONG> ticks_ahead = 0;

ULONGLONG AdvancedTickCount() { return GetTickCount64() + ticks_ahead; }

}  // namespace

void AdvanceAddinClock(Milliseconds step) {
  if (ticks_ahead.fetch_add(step.count()) != 0) return;
  RedirectAddinImport(L"kernel32.dll", "GetTickCount64",
                      reinterpret_cast<void*>(AdvancedTickCount));
}

bool StepAfter(DataServer& server, Milliseconds pause) {
  AdvanceAddinClock(pause);
  if (!server.Step()) return false;
  SleepFor(Milliseconds(10));
  return true;
}

}  // namespace quorvanta::test
