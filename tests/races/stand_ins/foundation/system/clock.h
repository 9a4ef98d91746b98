// The tick clock, as the race tests build it for this machine: the steady clock in milliseconds.
// The product's reads the system's tick count, and converts the system's times.
#pragma once

#include <chrono>
#include <thread>

#include "foundation/system/win32.h"

namespace quorvanta {

using Milliseconds = std::chrono::milliseconds;

struct TickClock {
  using duration = Milliseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<TickClock>;
  static constexpr bool is_steady = true;

  static time_point now() { return time_point(Milliseconds(GetTickCount64())); }
};

using TickTime = TickClock::time_point;

inline void SleepFor(Milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace quorvanta
