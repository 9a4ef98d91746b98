#include "tests/support/pulses.h"

#include "foundation/system/module.h"
#include "tests/support/addin_imports.h"

namespace quorvanta::test {
namespace {

constinit thread_local std::vector<HANDLE>* pulses = nullptr;

BOOL WINAPI RecordingPulseEvent(HANDLE event) {
  if (pulses) pulses->push_back(event);
  return FindExport<decltype(PulseEvent)>(GetModuleHandleW(L"kernel32.dll"), "PulseEvent")(event);
}

}  // namespace

const std::vector<HANDLE>& RecordPulses() {
  static std::vector<HANDLE> list;
  list.clear();
  pulses = &list;
  RedirectImport(ThisModule(), L"kernel32.dll", "PulseEvent",
                 reinterpret_cast<void*>(RecordingPulseEvent));
  return list;
}

}  // namespace quorvanta::test
