#include "tests/support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace quorvanta::test {
namespace {

// Allocations left before the one that fails; 0 when none is to fail.
thread_local int allocations_before_failure = 0;
thread_local bool has_failed = false;

}  // namespace

FailingAllocation::FailingAllocation(int nth) {
  allocations_before_failure = nth;
  has_failed = false;
}

FailingAllocation::~FailingAllocation() { allocations_before_failure = 0; }

bool FailingAllocation::HasFailed() const { return has_failed; }

}  // namespace quorvanta::test

void* operator new(size_t bytes) {
  using namespace quorvanta::test;
  if (allocations_before_failure > 0 && --allocations_before_failure == 0) {
    has_failed = true;
    throw std::bad_alloc();
  }
  if (void* const memory = std::malloc(bytes ? bytes : 1)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
