#pragma once

#include "foundation/system/clock.h"
#include "tests/support/data_server.h"

namespace quorvanta::test {

// Puts the tick count that the loaded add-in sees forward, so that a test need not wait out a long
// limit. The test's own clock is not touched.
void AdvanceAddinClock(Milliseconds step);

// Lets the next piece of the server's reply in steps go once so much more time has passed on the
// add-in's clock, and leaves the add-in time to read it. False when there is none.
bool StepAfter(DataServer& server, Milliseconds pause);

}  // namespace quorvanta::test
