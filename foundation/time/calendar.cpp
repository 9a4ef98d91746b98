#include "foundation/time/calendar.h"

#include <cmath>

namespace quorvanta {
namespace {

namespace chrono = std::chrono;
using namespace std::chrono_literals;

constexpr chrono::sys_days kFirstDay = 0y / chrono::January / 1;
constexpr chrono::sys_days kLastDay = chrono::year(kLastCalendarYear) / chrono::December / 31;
constexpr chrono::sys_days kOleDayZero = 1899y / chrono::December / 30;
constexpr double kSecondsPerDay = chrono::seconds(24h).count();

std::optional<SYSTEMTIME> FieldsOf(chrono::sys_seconds moment) {
  const auto day = chrono::floor<chrono::days>(moment);
  if (day < kFirstDay || day > kLastDay) return std::nullopt;
  const chrono::year_month_day date(day);
  const chrono::hh_mm_ss clock(moment - day);
  return SYSTEMTIME{.wYear = static_cast<WORD>(int{date.year()}),
                    .wMonth = static_cast<WORD>(unsigned{date.month()}),
                    .wDay = static_cast<WORD>(unsigned{date.day()}),
                    .wHour = static_cast<WORD>(clock.hours().count()),
                    .wMinute = static_cast<WORD>(clock.minutes().count()),
                    .wSecond = static_cast<WORD>(clock.seconds().count())};
}

}  // namespace

chrono::sys_days DayOf(const SYSTEMTIME& time) {
  const chrono::year_month month =
      chrono::year(time.wYear) / chrono::January + chrono::months(time.wMonth - 1);
  return chrono::sys_days(month / 1) + chrono::days(time.wDay - 1);
}

std::optional<SYSTEMTIME> DaysLater(const SYSTEMTIME& time, int days) {
  return FieldsOf(DayOf(time) + chrono::days(days) + chrono::hours(time.wHour) +
                  chrono::minutes(time.wMinute) + chrono::seconds(time.wSecond));
}

SYSTEMTIME RSDate_OleToCalendar(double ole_date) {
  if (!(std::abs(ole_date) <= (kLastDay - kFirstDay).count())) return {};

  // Before day zero the whole part counts backwards while the fraction still counts forwards.
  double whole = 0;
  const double fraction = std::abs(std::modf(ole_date, &whole));
  std::optional<SYSTEMTIME> time =
      FieldsOf(kOleDayZero + chrono::days(std::lround(whole)) +
               chrono::seconds(std::lround(fraction * kSecondsPerDay)));
  if (!time) return {};
  time->wDayOfWeek = static_cast<WORD>(chrono::weekday(DayOf(*time)).c_encoding() + 1);
  return *time;
}

}  // namespace quorvanta
