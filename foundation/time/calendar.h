// Arithmetic in the Gregorian calendar. It knows no time zones, so every day has 24 hours.
#pragma once

#include <chrono>
#include <optional>

#include "foundation/system/win32.h"

namespace quorvanta {

inline constexpr int kLastCalendarYear = 9999;
inline constexpr int kMonthsPerYear = 12;
inline constexpr int kLongestMonth = 31;
inline constexpr int kHoursPerDay = 24;
inline constexpr int kMinutesPerHour = 60;

constexpr SYSTEMTIME AtMidnight(SYSTEMTIME time) {
  time.wHour = time.wMinute = time.wSecond = time.wMilliseconds = 0;
  return time;
}

// The day that `time` names. A month or a day out of range carries over into the next field.
std::chrono::sys_days DayOf(const SYSTEMTIME& time);

// `time` so many days later, without weekday and milliseconds. Nothing outside the years 0 to 9999.
std::optional<SYSTEMTIME> DaysLater(const SYSTEMTIME& time, int days);

// The fields of an OLE Automation date, to the nearest second, with 1 for Sunday as the weekday.
// All are 0 for a number outside the years 0 to 9999.
SYSTEMTIME RSDate_OleToCalendar(double ole_date);

}  // namespace quorvanta
