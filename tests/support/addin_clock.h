#pragma once

#include "foundation/system/clock.h"

namespace quorvanta::test {

// Puts the tick count that the loaded add-in sees forward, so that a test need not wait out a long
// limit. The test's own clock is not touched.
void AdvanceAddinClock(Milliseconds step);

}  // namespace quorvanta::test
