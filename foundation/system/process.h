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

// One of the system's own programs, with what it is given. It is started by its full path under
// the system folder, so that a file of the same name in the current folder, or along PATH, never
// runs in its place.
struct SystemCommand {
  std::wstring_view program;  // Under the system folder, such as L"wbem\\wmic.exe".
  std::string_view arguments;

  bool operator==(const SystemCommand&) const = default;
};

// Runs a command without a window, and waits for everything that it writes to its standard output
// and standard error. Empty when it cannot be started. A bare command line finds its program where
// Windows looks, the current folder first.
std::string RSGeneral_RunCapture(std::string_view command_line, const CommandRetries& retries = {});
std::string RSGeneral_RunCapture(const SystemCommand& command, const CommandRetries& retries = {});

enum class Liveness { Gone = 0, Alive = 1, CannotTell = 2 };

// Also for a process that we are not allowed to open, such as another user's service.
Liveness IsProcessAlive(uint32_t process_id);

}  // namespace quorvanta
