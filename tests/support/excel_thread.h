#pragma once

#include <utility>

#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {

// Marks a thread as one that the stand-in Excel has called the add-in on, and in which role.
class [[nodiscard]] ExcelThread {
 public:
  enum class Role {
    Other,    // An event, or a procedure that was not registered as a command.
    Command,  // Opening, or a procedure registered with macro type 2: it may make command calls.
  };

  // Excel's own thread.
  explicit ExcelThread(Role role = Role::Other) : ExcelThread(nullptr, role) {}

  // A calculation thread.
  explicit ExcelThread(const CellAddress* calculating) : ExcelThread(calculating, Role::Other) {}

  ExcelThread(const ExcelThread&) = delete;
  ~ExcelThread() { current_ = outer_; }

  static bool IsThisOne() { return current_ != nullptr; }
  static const CellAddress* CalculatingCell() {
    return current_ ? current_->calculating_ : nullptr;
  }
  static bool RunsCommand() { return current_ && current_->role_ == Role::Command; }

 private:
  ExcelThread(const CellAddress* calculating, Role role)
      : calculating_(calculating), role_(role), outer_(std::exchange(current_, this)) {}

  static inline thread_local const ExcelThread* current_ = nullptr;

  const CellAddress* const calculating_;
  const Role role_;
  const ExcelThread* const outer_;
};

}  // namespace quorvanta::test
