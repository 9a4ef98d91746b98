#include "tests/support/addin_clock.h"

#include <atomic>

#include "tests/support/addin_imports.h"
#include "tests/support/waiting.h"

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

bool AdvanceAddinClockUntil(Milliseconds step, int most_steps, const std::function<bool()>& done) {
  for (int steps = 0; steps < most_steps; ++steps) {
    AdvanceAddinClock(step);
    if (Eventually(done, Milliseconds(3'000))) return true;
  }
  return false;
}

}  // namespace quorvanta::test
