#include "foundation/time/date_reading.h"

#include <algorithm>
#include <utility>

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/time/calendar.h"

namespace quorvanta {
namespace {

constexpr size_t kClockFields = 3;
constexpr int kHighestMinuteOrSecond = 60;

std::optional<int> TakeNumber(std::string_view& text) {
  std::string_view rest = TrimmedLeft(text);
  if (!TakePrefix(rest, "-")) TakePrefix(rest, "+");
  if (TakeDigits(rest).empty()) return std::nullopt;
  return LeadingInt(std::exchange(text, rest));
}

}  // namespace

std::optional<SYSTEMTIME> TimeFrom(const TypedDate& date, const TypedClock& clock) {
  bool fits = true;
  const auto field = [&fits](int number) {
    fits = fits && std::in_range<WORD>(number);
    return static_cast<WORD>(number);
  };
  const SYSTEMTIME time{.wYear = field(date.year),
                        .wMonth = field(date.month),
                        .wDay = field(date.day),
                        .wHour = field(clock.hour),
                        .wMinute = field(clock.minute),
                        .wSecond = field(clock.second),
                        .wMilliseconds = field(clock.milliseconds)};
  return fits ? std::optional(time) : std::nullopt;
}

std::string_view TakeDigits(std::string_view& text) {
  const std::string_view digits(text.begin(), std::ranges::find_if_not(text, IsDigit));
  text.remove_prefix(digits.size());
  return digits;
}

std::vector<int> TakeNumbers(std::string_view& text, std::string_view separator, size_t limit) {
  std::vector<int> numbers;
  while (const std::optional<int> number = TakeNumber(text)) {
    numbers.push_back(*number);
    if (numbers.size() == limit || !TakePrefix(text, separator)) break;
  }
  return numbers;
}

TypedClock ReadClock(std::string_view text) {
  std::vector<int> numbers = TakeNumbers(text, ":", kClockFields);
  numbers.resize(kClockFields);
  return {.hour = numbers[0], .minute = numbers[1], .second = numbers[2]};
}

TypedClock ReadPlausibleClock(std::string_view text) {
  const TypedClock clock = ReadClock(text);
  if (clock.hour < 0 || clock.hour >= kHoursPerDay) return {};
  if (clock.minute < 0 || clock.minute > kHighestMinuteOrSecond) return {clock.hour};
  if (clock.second < 0 || clock.second > kHighestMinuteOrSecond) return {clock.hour, clock.minute};
  return clock;
}

}  // namespace quorvanta
