#pragma once

#include <functional>

#include "foundation/system/clock.h"
#include "tests/support/data_server.h"

namespace quorvanta::test {

// Puts the tick count that the loaded add-in sees forward, so that a test need not wait out a long
// limit. The test's own clock is not touched.
void AdvanceAddinClock(Milliseconds step);

// Lets the next piece of the server's reply in steps go once so much more time has passed on the
// add-in's clock, and leaves the add-in time to read it. False when there is none.
bool StepAfter(DataServer& server, Milliseconds pause);

// Puts the add-in's clock forward by `step`, and again, up to `most_steps` in all, while `done`
// does not hold within a few seconds of the last step. For a bound that counts from a moment which
// the add-in notes on its own thread, such as a reply's headers: a step made before that moment
// counts for nothing. True once `done` holds.
bool AdvanceAddinClockUntil(Milliseconds step, int most_steps, const std::function<bool()>& done);

}  // namespace quorvanta::test
