#include "foundation/time/rdate_time.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "foundation/system/clock.h"
#include "foundation/text/ascii.h"
#include "foundation/time/calendar.h"
#include "foundation/time/date_parser.h"

namespace quorvanta {
namespace {

constexpr SYSTEMTIME kEpoch{.wYear = 1980, .wMonth = 1, .wDay = 1};
constexpr WORD kLastSecond = 59;
constexpr WORD kLastMillisecond = 999;

// The number form gives each field but the year two decimal digits.
constexpr int kFieldScale = 100;
constexpr int kTimeOfDayScale = kFieldScale * kFieldScale * kFieldScale;
constexpr double kNumberFormLimit = (MAXWORD + 1.0) * kFieldScale * kFieldScale;
constexpr double kMillisecondsPerSecond = 1000;

constexpr char kDefaultPicture[] = "%d-%b-%Y %H:%M.%S";
constexpr std::string_view kPictureCodes = "aAbBcdHIjmMpSUwWxXyYzZ%";
constexpr size_t kFormattedSize = 256;
constexpr int kTmBaseYear = 1900;
constexpr int kLastFormattedYear = 4400;

constexpr int kLeapSecondReads = 6;
constexpr Milliseconds kLeapSecondPause{400};

SYSTEMTIME TimeFor(RDateTime::Mode mode) {
  switch (mode) {
    case RDateTime::Mode::Now:
      return LocalNow();
    case RDateTime::Mode::Today:
      return AtMidnight(LocalNow());
    case RDateTime::Mode::Epoch:
      return kEpoch;
    default:
      return {};
  }
}

// The fraction of a number form as hhmmss.mmm. A double of this size is good to a few milliseconds,
// and each of the three time fields may have been rounded as it was added, so whatever is that near
// to a whole second is that second.
double TimeOfDayDigits(double number) {
  constexpr double kRoundings = 3;
  const double spacing = std::nextafter(number, kNumberFormLimit) - number;
  const double slack = kRoundings * spacing / 2 * kTimeOfDayScale;
  const double digits = (number - std::floor(number)) * kTimeOfDayScale;
  return std::abs(digits - std::round(digits)) <= slack ? std::round(digits) : digits;
}

WORD TakeLastField(int64_t& digits) {
  const auto field = static_cast<WORD>(digits % kFieldScale);
  digits /= kFieldScale;
  return field;
}

double NumberFormOf(const SYSTEMTIME& time) {
  const int date = (time.wYear * kFieldScale + time.wMonth) * kFieldScale + time.wDay;
  const int clock = (time.wHour * kFieldScale + time.wMinute) * kFieldScale + time.wSecond;
  return date + (clock + time.wMilliseconds / kMillisecondsPerSecond) / kTimeOfDayScale;
}

// The C runtime may end the process over a code that it does not know, or a field out of range.
bool IsKnownPicture(std::string_view picture) {
  while (picture.find('%') != std::string_view::npos) {
    picture = After(picture, "%");
    if (picture.starts_with('#')) picture.remove_prefix(1);
    if (picture.find_first_of(kPictureCodes) != 0) return false;
    picture.remove_prefix(1);
  }
  return true;
}

bool IsPrintable(const SYSTEMTIME& time) {
  return time.wYear > kTmBaseYear && time.wYear <= kLastFormattedYear && time.wMonth >= 1 &&
         time.wMonth <= kMonthsPerYear && time.wDay >= 1 && time.wDay <= kLongestMonth &&
         time.wHour < kHoursPerDay && time.wMinute < kMinutesPerHour && time.wSecond <= kLastSecond;
}

std::tm BrokenDown(const SYSTEMTIME& time) {
  const std::chrono::sys_days day = DayOf(time);
  const std::chrono::sys_days new_year = DayOf({.wYear = time.wYear, .wMonth = 1, .wDay = 1});
  return {.tm_sec = time.wSecond,
          .tm_min = time.wMinute,
          .tm_hour = time.wHour,
          .tm_mday = time.wDay,
          .tm_mon = time.wMonth - 1,
          .tm_year = time.wYear - kTmBaseYear,
          .tm_wday = static_cast<int>(std::chrono::weekday(day).c_encoding()),
          .tm_yday = static_cast<int>((day - new_year).count()),
          .tm_isdst = -1};
}

}  // namespace

RDateTime::RDateTime(Mode mode) : time_(TimeFor(mode)) {}

void RDateTime::SetFromDouble(double number) {
  time_ = {.wDayOfWeek = time_.wDayOfWeek};
  if (!(number >= 0 && number < kNumberFormLimit)) return;

  double clock = 0;
  const double fraction = std::modf(TimeOfDayDigits(number), &clock);
  int64_t digits = static_cast<int64_t>(number) * kTimeOfDayScale + static_cast<int64_t>(clock);
  time_.wMilliseconds = static_cast<WORD>(fraction * kMillisecondsPerSecond);
  time_.wSecond = TakeLastField(digits);
  time_.wMinute = TakeLastField(digits);
  time_.wHour = TakeLastField(digits);
  time_.wDay = TakeLastField(digits);
  time_.wMonth = TakeLastField(digits);
  time_.wYear = static_cast<WORD>(digits);
  if (time_.wSecond > kLastSecond) {
    time_.wSecond = kLastSecond;
    time_.wMilliseconds = kLastMillisecond;
  }
}

void RDateTime::AddDays(int days) {
  if (days != 0) time_ = DaysLater(time_, days).value_or(time_);
}

RString RDateTime::Format(const char* picture) const {
  if (ViewOf(picture).empty()) picture = kDefaultPicture;
  if (!IsPrintable(time_) || !IsKnownPicture(picture)) return {};
  const std::tm fields = BrokenDown(time_);
  char text[kFormattedSize];
  return RString(std::string_view(text, std::strftime(text, sizeof text, picture, &fields)));
}

bool RDateTime::Parse(std::string_view text) {
  const std::optional<SYSTEMTIME> parsed = ParseDate(text, {.local = LocalNow(), .utc = UtcNow()});
  time_ = parsed.value_or(SYSTEMTIME{});
  return parsed.has_value();
}

double RSGeneral_UtcNow() {
  // The number form has no place for a leap second, so one is sat out.
  SYSTEMTIME now = UtcNow();
  for (int reads = 1; now.wSecond > kLastSecond && reads < kLeapSecondReads; ++reads) {
    SleepFor(kLeapSecondPause);
    now = UtcNow();
  }
  return NumberFormOf(now);
}

}  // namespace quorvanta
