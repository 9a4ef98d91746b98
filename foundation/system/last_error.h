#pragma once

#include "foundation/system/win32.h"

namespace quorvanta {

// Puts the thread's last error back at the end of a scope, for work that is done between a failed
// call and the caller's look at the reason.
class [[nodiscard]] LastErrorKeeper {
 public:
  LastErrorKeeper() = default;
  LastErrorKeeper(const LastErrorKeeper&) = delete;
  LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;
  ~LastErrorKeeper() { SetLastError(error_); }

 private:
  const DWORD error_ = GetLastError();
};

}  // namespace quorvanta
