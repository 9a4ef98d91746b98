#pragma once

#include <cstdint>

namespace quorvanta {

// A date and time as the calendar and the clock show it. Nothing says that the fields are in range:
// they may have come off the wire.
struct CalendarTime {
  uint16_t year;
  uint16_t month;  // January is 1.
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;

  bool operator==(const CalendarTime&) const = default;
};

}  // namespace quorvanta
