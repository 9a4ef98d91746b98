// What the process has to work with. Any thread may call.
#pragma once

#include <cstdint>

namespace quorvanta {

// Asks the C library for at least 4096 open streams. The limit from now on, or -1 when it refuses.
int RSStdio_RaiseMaxFiles();

// The bytes between the caller and the end of its stack's reservation, guard pages included.
uint32_t RSStack_Remaining();

// Whether a local server is installed in its usual folder. The first answer stays.
bool RSGeneral_LocalInstallExists();

}  // namespace quorvanta
