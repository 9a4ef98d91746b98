// The query exchange: a road that the add-in never takes.
// The deadlines of the query exchange, which are UTC times that count to the second.
#pragma once

#include <cstdint>

#include "foundation/system/win32.h"

namespace quorvanta {

// `now` plus the limit, rounded to whole seconds and at least one.
SYSTEMTIME DeadlineAfter(const SYSTEMTIME& now, int32_t limit_ms);

// True from the second after the deadline's.
bool HasPassed(const SYSTEMTIME& deadline);

}  // namespace quorvanta
