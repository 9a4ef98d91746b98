#pragma once

namespace quorvanta::test {

// While it lives, the n-th allocation that the calling thread makes with operator new throws
// std::bad_alloc, and none after it does. The test program replaces the global operator new for it,
// so only code linked into the test program sees it.
class FailingAllocation {
 public:
  explicit FailingAllocation(int nth);
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  ~FailingAllocation();

  // Whether the failure has been thrown.
  bool HasFailed() const;
};

}  // namespace quorvanta::test
