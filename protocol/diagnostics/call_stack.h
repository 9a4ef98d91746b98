#pragma once

#include <cstdint>

#include "foundation/system/win32.h"

namespace quorvanta {

class ZarnLibClient;

// Writes the call stack of `context`, a context of the calling thread, as an "ARAY" packet with a
// "STAC" packet for each frame, the innermost first. `module_address` lies in a module whose
// symbols are wanted; 0 means that of the context. Any thread may call, and they take turns.
void RSFlow_CaptureStack(CONTEXT context, ZarnLibClient& client, uint64_t module_address,
                         int most_frames);

}  // namespace quorvanta
