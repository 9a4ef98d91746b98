#pragma once

#include <algorithm>
#include <bit>
#include <chrono>

#include "foundation/system/win32.h"

namespace quorvanta {

using Milliseconds = std::chrono::milliseconds;

// The system's tick count as a standard clock: steady, cheap to read, good to about 16 ms.
struct TickClock {
  using duration = Milliseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<TickClock>;
  static constexpr bool is_steady = true;

  static time_point now();
};

using TickTime = TickClock::time_point;

// A duration as the time-out of a Win32 wait: never negative, never INFINITE.
inline DWORD ToTimeout(Milliseconds duration) {
  return static_cast<DWORD>(std::clamp<Milliseconds::rep>(duration.count(), 0, INFINITE - 1));
}

inline void SleepFor(Milliseconds duration) { Sleep(ToTimeout(duration)); }

// What a FILETIME counts, from the year 1601.
using FileTimeTicks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

inline FileTimeTicks TicksOf(const FILETIME& time) { return std::bit_cast<FileTimeTicks>(time); }

inline SYSTEMTIME LocalNow() {
  SYSTEMTIME time;
  GetLocalTime(&time);
  return time;
}

inline SYSTEMTIME UtcNow() {
  SYSTEMTIME time;
  GetSystemTime(&time);
  return time;
}

}  // namespace quorvanta
