// The race tests' stand-in: the address of a thread_local, which tells the living threads apart as
// the thread's own block does on Windows.
#pragma once

namespace quorvanta {

inline const void* ThisThreadsIdentity() {
  thread_local const char mark = 0;
  return &mark;
}

}  // namespace quorvanta
