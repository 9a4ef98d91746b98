// Random numbers for spreading work and naming things, from any thread. Not for secrets.
#pragma once

#include <cstdint>

namespace quorvanta {

// Flags that leave sources out of a draw. 0 uses them all.
inline constexpr uint32_t kRandomWithoutTimeStamp = 1;
inline constexpr uint32_t kRandomWithoutPerformanceCounter = 2;
// Together with the flag before: the time-stamp counter and nothing else.
inline constexpr uint32_t kRandomTimeStampOnly = 4;

// The C library's generator mixed with the process and thread ids and the two fast counters.
int32_t RSRandom(uint32_t flags = 0);

// A value from `low` to `high`, both included. 0 unless `low` is less than `high`.
int32_t RSRandomInRange(uint32_t flags, int32_t low, int32_t high);

}  // namespace quorvanta
