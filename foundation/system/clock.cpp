#include "foundation/system/clock.h"

namespace quorvanta {

// Out of line, so that each reading asks the system. Inlined into a loop, the address of the
// imported function may be read once before it, and a test that moves the tick count on for the
// loaded add-in would go unseen until the loop ends.
TickClock::time_point TickClock::now() { return time_point(duration(GetTickCount64())); }

}  // namespace quorvanta
