#pragma once

#include <utility>

namespace quorvanta {

// Tells an attached debugger what the exception being handled was.
void TraceCurrentException() noexcept;

// Runs `body` where no exception may pass: in an export, a thread or a callback from the system.
// False when it threw.
template <typename Body>
bool RunGuarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    TraceCurrentException();
    return false;
  }
}

}  // namespace quorvanta
