#include "foundation/time/written_date.h"

#include <algorithm>

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/time/calendar.h"
#include "foundation/time/date_reading.h"

namespace quorvanta {
namespace {

constexpr std::string_view kMonthNames[kMonthsPerYear] = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr size_t kShortNameLength = 3;

constexpr std::string_view kWordEnds = "0123456789 \t-";
constexpr std::string_view kClockCharacters = "0123456789 :.";
constexpr int kLowestWrittenYear = 101;
constexpr int kHighestWrittenYear = 9998;
constexpr size_t kHourDigits = 2;
constexpr TypedClock kEvening{.hour = 20};

// The pieces of a date before they are read as numbers. Any of them may be missing.
struct Pieces {
  std::string_view day;
  std::string_view month;
  std::string_view year;
  std::string_view clock;
};

// At most one mark, and the white space around it.
void SkipSeparator(std::string_view& text) {
  text = TrimmedLeft(text);
  if (text.find_first_of(",-.") == 0) text = TrimmedLeft(text.substr(1));
}

void SkipToLetterOrDigit(std::string_view& text) {
  while (!text.empty() && !IsLetter(text.front()) && !IsDigit(text.front())) text.remove_prefix(1);
}

bool StartsWithHour(std::string_view text) {
  return TakeDigits(text).size() <= kHourDigits && text.starts_with(':');
}

// The regular form, "5 march 2024 10:15", from behind its month.
std::optional<SYSTEMTIME> WithFullYear(int day, int month, std::string_view rest) {
  if (!rest.empty() && !IsDigit(rest.front())) rest = TrimmedLeft(rest.substr(1));
  const int year = LeadingInt(TakeDigits(rest));
  if (year < kLowestWrittenYear || year > kHighestWrittenYear) return std::nullopt;
  return TimeFrom({.year = year, .month = month, .day = day},
                  TrimmedLeft(rest) == "evening" ? kEvening : ReadPlausibleClock(rest));
}

// Takes "march 5" off `rest`, if that begins with a month.
void TakeMonthAndDay(std::string_view& rest, Pieces& pieces) {
  if (!MonthNamed(Before(rest, " -"))) return;
  pieces.month = TakeField(rest, " -").substr(0, kShortNameLength);
  rest = Trimmed(rest);
  pieces.day = TakeDigits(rest);
}

// What follows the day and the month: a year, a time or both. A number that is followed by
// anything else was itself the month, and the year comes next. False when something is left over.
bool ReadYearAndClock(std::string_view rest, Pieces& pieces) {
  SkipSeparator(rest);
  if (!StartsWithHour(rest)) pieces.year = TakeDigits(rest);
  if (rest.find_first_not_of(kClockCharacters) == std::string_view::npos) {
    pieces.clock = rest;
    return true;
  }
  pieces.month = pieces.year;
  SkipToLetterOrDigit(rest);
  pieces.year = TakeDigits(rest);
  return rest.empty();
}

std::optional<SYSTEMTIME> Assemble(Pieces pieces, int current_year) {
  SkipToLetterOrDigit(pieces.month);
  const int month = MonthNamed(pieces.month).value_or(LeadingInt(pieces.month));
  const int day = LeadingInt(pieces.day);
  const int year = LeadingInt(pieces.year);
  if (month < 1 || month > kMonthsPerYear || day > kLongestMonth) return std::nullopt;
  return TimeFrom(
      {.year = year == 0 ? current_year : year, .month = month, .day = std::max(day, 1)},
      ReadPlausibleClock(pieces.clock));
}

}  // namespace

std::optional<int> MonthNamed(std::string_view word) {
  for (int month = 1; month <= kMonthsPerYear; ++month) {
    const std::string_view name = kMonthNames[month - 1];
    if (word == name || word == name.substr(0, kShortNameLength)) return month;
  }
  return std::nullopt;
}

std::optional<SYSTEMTIME> ParseWrittenDate(std::string_view text, int current_year) {
  Pieces pieces{.day = TakeDigits(text)};
  SkipSeparator(text);
  pieces.month = Before(text, kWordEnds);

  if (pieces.day.empty()) {
    TakeMonthAndDay(text, pieces);
  } else {
    text.remove_prefix(pieces.month.size());
    if (const std::optional<int> month = MonthNamed(pieces.month)) {
      if (const auto time = WithFullYear(LeadingInt(pieces.day), *month, text)) return time;
    }
  }
  if (pieces.month.size() > kShortNameLength || !ReadYearAndClock(text, pieces))
    return std::nullopt;
  return Assemble(pieces, current_year);
}

}  // namespace quorvanta
