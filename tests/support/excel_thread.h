#pragma once

#include <utility>

#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {

// Marks a thread as one that the stand-in Excel has called the add-in on, and in which role.
class [[nodiscard]] ExcelThread {
 public:
  // Without a cell it is Excel's own thread, running a command or an event.
  explicit ExcelThread(const CellAddress* calculating = nullptr)
      : calculating_(calculating), outer_(std::exchange(current_, this)) {}
  ExcelThread(const ExcelThread&) = delete;
  ~ExcelThread() { current_ = outer_; }

  static bool IsThisOne() { return current_ != nullptr; }
  static const CellAddress* CalculatingCell() {
    return current_ ? current_->calculating_ : nullptr;
  }

 private:
  static inline thread_local const ExcelThread* current_ = nullptr;

  const CellAddress* const calculating_;
  const ExcelThread* const outer_;
};

}  // namespace quorvanta::test
