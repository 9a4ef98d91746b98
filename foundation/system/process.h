// Other processes. Any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/system/clock.h"

namespace quorvanta {

// How a command is tried again when all it says is that a file it needs is in use.
struct CommandRetries {
  int tries = 30;
  Milliseconds pause{500};
};

// Runs a command line without a window, and waits for everything that it writes to its standard
// output and standard error. Empty when it cannot be started.
std::string RSGeneral_RunCapture(std::string_view command_line, const CommandRetries& retries = {});

enum class Liveness { Gone = 0, Alive = 1, CannotTell = 2 };

// Also for a process that we are not allowed to open, such as another user's service.
Liveness IsProcessAlive(uint32_t process_id);

}  // namespace quorvanta
