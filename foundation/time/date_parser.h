#pragma once

#include <optional>
#include <string_view>

#include "foundation/system/win32.h"

namespace quorvanta {

// What "today" and a missing year or century are taken from.
struct PresentTime {
  SYSTEMTIME local;
  SYSTEMTIME utc;
};

// Reads a date in any of these forms, in either case. The first that fits decides.
//
//   today, now, todayutc, nowutc, yesterday, tomorrow
//   month, month-1, year+2              the first day of that month or year
//   today+7, 5/3/24-1                   so many days from a date that has no '-' of its own
//   45000.5                             an OLE Automation date
//   2024|3|5|10|15|30|250               the fields in order, the last being optional
//   2024-03-05T10:15:30, 05-03-2024
//   5/3/24 10:15, 2024/3/5              the day comes before the month, unless the year leads
//   05.03.2024 10:15:30
//   5 march 2024 evening, 5-mar-2024
//   march 5, 2024 10:15
//
// The date is not checked against the calendar: 31 February is read as it stands.
std::optional<SYSTEMTIME> ParseDate(std::string_view text, const PresentTime& now);

}  // namespace quorvanta
