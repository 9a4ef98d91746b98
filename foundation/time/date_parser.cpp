#include "foundation/time/date_parser.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/time/calendar.h"
#include "foundation/time/date_reading.h"
#include "foundation/time/written_date.h"

namespace quorvanta {
namespace {

using Parsed = std::optional<SYSTEMTIME>;

constexpr std::string_view kSigns = "+-";

// Smaller and larger numbers are more likely to be something else. These span 1954 to 3268.
constexpr double kLowestOleDate = 20'000;
constexpr double kHighestOleDate = 500'000;

constexpr size_t kFieldListLengthLimit = 40;
constexpr size_t kFieldListFields = 7;

constexpr int kFirstFullYear = 1800;
constexpr int kYearsPerCentury = 100;

// A text cut at its first sign: "today-3" is "today" and -3.
struct Offset {
  explicit Offset(std::string_view text)
      : base(Before(text, kSigns)), tail(text.substr(base.size())) {}

  int Count() const { return std::max(LeadingInt(After(tail, kSigns)), -INT32_MAX); }
  int Signed(int count) const { return tail.starts_with('-') ? -count : count; }

  std::string_view base;
  std::string_view tail;
};

Parsed FirstOfMonth(int64_t months_since_year_zero) {
  const int64_t year = months_since_year_zero / kMonthsPerYear;
  if (months_since_year_zero < 0 || year > kLastCalendarYear) return std::nullopt;
  const auto month = static_cast<int>(months_since_year_zero % kMonthsPerYear) + 1;
  return TimeFrom({.year = static_cast<int>(year), .month = month, .day = 1});
}

std::optional<std::array<int, 3>> TakeThreeNumbers(std::string_view& text,
                                                   std::string_view separator) {
  const std::vector<int> numbers = TakeNumbers(text, separator, 3);
  if (numbers.size() < 3) return std::nullopt;
  return std::array{numbers[0], numbers[1], numbers[2]};
}

// Three numbers from 1 up with the month in the middle. The year is last, unless the first number
// is too large for a day.
std::optional<TypedDate> TakeNumericDate(std::string_view& text, std::string_view separator) {
  const auto numbers = TakeThreeNumbers(text, separator);
  if (!numbers || std::ranges::min(*numbers) < 1) return std::nullopt;
  auto [day, month, year] = *numbers;
  if (day > kLongestMonth) std::swap(day, year);
  if (day > kLongestMonth || month > kMonthsPerYear) return std::nullopt;
  return TypedDate{.year = year, .month = month, .day = day};
}

Parsed Keyword(std::string_view text, const PresentTime& now) {
  if (text == "now") return now.local;
  if (text == "nowutc") return now.utc;
  if (text == "today") return AtMidnight(now.local);
  if (text == "todayutc") return AtMidnight(now.utc);
  if (text == "yesterday") return DaysLater(AtMidnight(now.local), -1);
  if (text == "tomorrow") return DaysLater(AtMidnight(now.local), 1);
  return std::nullopt;
}

Parsed StartOfPeriod(std::string_view text, const PresentTime& now) {
  const Offset offset(text);
  const int64_t january = now.local.wYear * kMonthsPerYear;
  if (offset.base == "month") {
    return FirstOfMonth(january + now.local.wMonth - 1 +
                        offset.Signed(std::max(offset.Count(), 0)));
  }
  if (offset.base == "year") {
    return FirstOfMonth(january + int64_t{offset.Signed(offset.Count())} * kMonthsPerYear);
  }
  return std::nullopt;
}

Parsed DaysFromDate(std::string_view text, const PresentTime& now) {
  const Offset offset(text);
  // In "mar-5-2024" the hyphen is a separator, though "mar" alone is a date.
  const bool hyphenated = offset.tail.starts_with('-') && MonthNamed(offset.base);
  if (offset.tail.size() <= 1 || hyphenated) return std::nullopt;
  const Parsed base = ParseDate(offset.base, now);
  if (!base || offset.Count() == 0) return base;
  return DaysLater(*base, offset.Signed(offset.Count()));
}

Parsed OleDate(std::string_view text, const PresentTime&) {
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  const double number = LeadingDouble(text);
  if (number <= kLowestOleDate || number >= kHighestOleDate) return std::nullopt;
  return RSDate_OleToCalendar(number);
}

Parsed FieldList(std::string_view text, const PresentTime&) {
  if (text.size() >= kFieldListLengthLimit) return std::nullopt;
  std::vector<int> fields = TakeNumbers(text, "|", kFieldListFields);
  if (fields.size() < kFieldListFields - 1) return std::nullopt;
  fields.resize(kFieldListFields);
  return TimeFrom({fields[0], fields[1], fields[2]}, {fields[3], fields[4], fields[5], fields[6]});
}

Parsed HyphenatedDate(std::string_view text, const PresentTime&) {
  const std::optional<TypedDate> date = TakeNumericDate(text, "-");
  if (!date || date->year < kFirstFullYear) return std::nullopt;
  if (!TakePrefix(text, "t")) TakePrefix(text, "utc");
  return TimeFrom(*date, ReadClock(text));
}

Parsed SlashedDate(std::string_view text, const PresentTime& now) {
  std::optional<TypedDate> date = TakeNumericDate(text, "/");
  if (!date) return std::nullopt;
  if (date->year < kYearsPerCentury) {
    date->year += now.local.wYear / kYearsPerCentury * kYearsPerCentury;
  } else if (date->year < kFirstFullYear) {
    return std::nullopt;
  }
  return TimeFrom(*date, ReadClock(text));
}

Parsed DottedDate(std::string_view text, const PresentTime&) {
  const auto numbers = TakeThreeNumbers(text, ".");
  if (!numbers) return std::nullopt;
  const auto [day, month, year] = *numbers;
  if (!text.empty()) text.remove_prefix(1);  // Any one character parts the date from the time.
  return TimeFrom({.year = year, .month = month, .day = day}, ReadPlausibleClock(text));
}

Parsed WrittenDate(std::string_view text, const PresentTime& now) {
  return ParseWrittenDate(text, now.local.wYear);
}

constexpr std::array kRules = {Keyword,        StartOfPeriod, DaysFromDate, OleDate,    FieldList,
                               HyphenatedDate, SlashedDate,   DottedDate,   WrittenDate};

}  // namespace

std::optional<SYSTEMTIME> ParseDate(std::string_view text, const PresentTime& now) {
  const std::string lower = LowerCased(BeforeNul(text));
  for (const auto rule : kRules) {
    if (const Parsed time = rule(lower, now)) return time;
  }
  return std::nullopt;
}

}  // namespace quorvanta
