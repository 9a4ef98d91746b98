#pragma once

#include "foundation/containers/byte_reader.h"

namespace quorvanta {

// True when `bytes` are exactly one packet, which can be walked to its end, as can every packet and
// group inside it.
bool IsWellFormedPacket(ByteSpan bytes);

}  // namespace quorvanta
