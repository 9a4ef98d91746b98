#pragma once

#include <functional>

namespace quorvanta {

// Runs `body` on a new thread that nobody waits for. An exception ends the thread, not the process.
// False, with `body` not run, when no thread could be made.
[[nodiscard]] bool StartThread(std::function<void()> body) noexcept;

}  // namespace quorvanta
