#pragma once

#include <optional>
#include <string>

#include "foundation/system/clock.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta::test {

// A running program of tests/support/programs. It shares the test's scratch folder, and is killed
// when this object goes.
class ChildProgram {
 public:
  // Throws when it cannot be started.
  explicit ChildProgram(const std::wstring& file_name, const std::wstring& arguments = {});
  ~ChildProgram();

  // The exit code, or nothing when the program still runs after `limit`.
  std::optional<DWORD> WaitForExit(Milliseconds limit) const;

 private:
  KernelHandle process_;
};

}  // namespace quorvanta::test
