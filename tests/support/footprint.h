#pragma once

#include <cstddef>

namespace quorvanta::test {

// What this process holds at one moment.
struct Footprint {
  size_t working_set_bytes;
  size_t heap_bytes;  // Allocated and not yet freed. Unlike the working set, it is exact.
  int handles;
  int threads;
};

size_t WorkingSetBytes();
int ThreadCount();

// Takes some milliseconds, during which other threads cannot allocate.
Footprint MeasureFootprint();

}  // namespace quorvanta::test
