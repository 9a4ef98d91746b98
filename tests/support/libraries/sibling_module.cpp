// A second module with its own copy of the library.

#include "foundation/system/slot_table.h"
#include "protocol/diagnostics/debug_frame.h"

extern "C" __declspec(dllexport) void* SiblingSlot(int slot) {
  return quorvanta::VekpIndex_Get(slot);
}

extern "C" __declspec(dllexport) void InsideSiblingFrame(void (*body)()) {
  const quorvanta::RSDebugFrame frame("SIBL");
  body();
}
