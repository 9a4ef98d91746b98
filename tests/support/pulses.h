#pragma once

#include <vector>

#include "foundation/system/win32.h"

namespace quorvanta::test {

// A pulse is lost on a thread that has not begun to wait, so no test can count on seeing one. From
// now on the events that this thread pulses are written down in the list.
const std::vector<HANDLE>& RecordPulses();

}  // namespace quorvanta::test
