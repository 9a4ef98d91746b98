// Between a value's calendar time and the system's form of it.
#pragma once

#include "foundation/system/win32.h"
#include "foundation/value/calendar_time.h"

namespace quorvanta {

inline CalendarTime CalendarTimeOf(const SYSTEMTIME& time) {
  return {time.wYear,   time.wMonth,  time.wDay,         time.wHour,
          time.wMinute, time.wSecond, time.wMilliseconds};
}

// Leaves the weekday 0; the system works it out from the date where it needs it.
inline SYSTEMTIME SystemTimeOf(const CalendarTime& time) {
  return {.wYear = time.year,
          .wMonth = time.month,
          .wDay = time.day,
          .wHour = time.hour,
          .wMinute = time.minute,
          .wSecond = time.second,
          .wMilliseconds = time.milliseconds};
}

}  // namespace quorvanta
