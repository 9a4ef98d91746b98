#include "tests/support/footprint.h"

#include <cstdint>
#include <span>

#include "foundation/system/unique_handle.h"

// These need the Windows headers in front of them.
#include <psapi.h>
#include <tlhelp32.h>

namespace quorvanta::test {
namespace {

size_t HeapBytes() {
  HANDLE heaps[64];
  size_t bytes = 0;
  for (const HANDLE heap : std::span(heaps).first(GetProcessHeaps(std::size(heaps), heaps))) {
    HeapLock(heap);
    for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heap);
  }
  return bytes;
}

// Wine's GetProcessHandleCount says 0. Handles are multiples of four and the lowest free one is
// given out first, so they are tried in turn until a long gap.
int HandleCount() {
  constexpr uintptr_t kStep = 4;
  constexpr int kLongGap = 500;
  int count = 0;
  uintptr_t value = kStep;
  for (int gap = 0; gap < kLongGap; value += kStep) {
    DWORD flags;
    const bool open = GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags);
    count += open;
    gap = open ? 0 : gap + 1;
  }
  return count;
}

}  // namespace

int ThreadCount() {
  const FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{.dwSize = sizeof entry};
  int count = 0;
  for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
       more = Thread32Next(snapshot.Get(), &entry)) {
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  return count;
}

size_t WorkingSetBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
}

Footprint MeasureFootprint() {
  return {WorkingSetBytes(), HeapBytes(), HandleCount(), ThreadCount()};
}

}  // namespace quorvanta::test
