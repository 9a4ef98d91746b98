// Values as numbers and as dates.
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/system/clock.h"
#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/time/calendar.h"
#include "foundation/time/rdate_time.h"
#include "foundation/value/system_time.h"
#include "foundation/value/zarn_lib_value.h"

// Needs the Windows headers in front of it.
#include <oleauto.h>

namespace quorvanta {
namespace {

// No OLE date comes near it, so a double above is a yyyymmdd.hhmmss number.
constexpr double kNumberFormThreshold = 19'000'000;

// The start of a text, read as an optional minus sign and digits.
struct DigitRun {
  explicit DigitRun(std::string_view text) : negative(text.starts_with('-')) {
    rest = text.substr(negative ? 1 : 0);
    for (; !rest.empty() && IsDigit(rest.front()); rest.remove_prefix(1)) {
      magnitude = magnitude * 10 + static_cast<uint64_t>(rest.front() - '0');
    }
  }

  int64_t Number() const { return static_cast<int64_t>(negative ? 0 - magnitude : magnitude); }

  bool negative;
  uint64_t magnitude = 0;  // Wraps round.
  std::string_view rest;
};

int64_t RoundedNumberOf(std::string_view text) {
  DigitRun run(text);
  if (run.rest.size() > 1 && run.rest[0] == '.' && run.rest[1] >= '5' && run.rest[1] <= '9') {
    ++run.magnitude;
  }
  return run.Number();
}

double OleDateOf(SYSTEMTIME time) {
  double date = 0;
  return SystemTimeToVariantTime(&time, &date) ? date : 0;
}

CalendarTime TimeOfNumber(double number) {
  if (number > kNumberFormThreshold) {
    RDateTime time;
    time.SetFromDouble(number);
    return CalendarTimeOf(time.GetSystemTime());
  }
  return CalendarTimeOf(RSDate_OleToCalendar(number));
}

// What RDateTime reads, or at least the first three fields of "2024|3|5|10|15|30".
std::optional<CalendarTime> TimeOfText(std::string_view text) {
  constexpr size_t kMaxFieldsLength = 79;
  constexpr int kDateFields = 3;
  if (RDateTime parsed; parsed.Parse(text)) return CalendarTimeOf(parsed.GetSystemTime());
  if (text.size() > kMaxFieldsLength) return std::nullopt;

  CalendarTime time{};
  const int fields = std::sscanf(std::string(text).c_str(), "%hu|%hu|%hu|%hu|%hu|%hu", &time.year,
                                 &time.month, &time.day, &time.hour, &time.minute, &time.second);
  return fields >= kDateFields ? std::optional(time) : std::nullopt;
}

// A text that begins like "2024-03-05" counts as that date.
double DoubleOfText(std::string_view text) {
  constexpr std::string_view kDateShape = "yyyy-mm-dd";
  constexpr size_t kMaxDateLength = 53;
  const bool looks_like_date = text.size() >= kDateShape.size() &&
                               text[kDateShape.find('-')] == '-' &&
                               text[kDateShape.rfind('-')] == '-';
  if (RDateTime time; looks_like_date && time.Parse(text.substr(0, kMaxDateLength))) {
    return OleDateOf(time.GetSystemTime());
  }
  return LeadingDouble(text);
}

}  // namespace

template <typename Integer>
Integer ZarnLibValue::AsInteger() const {
  if (HoldsScaledMoney()) return static_cast<Integer>(data_.integer / kMoneyScale);
  if (HoldsInteger()) return static_cast<Integer>(data_.integer);
  if (kind_ == ZarnLibValueKind::Double) {
    const double half = subtype_ == ValueSubtype::Money ? 0 : std::copysign(0.5, data_.real);
    return TruncatedInt<Integer>(data_.real + half);
  }
  if (HoldsTime()) return TruncatedInt<Integer>(AsDouble());

  if (kind_ == ZarnLibValueKind::Blob) return static_cast<Integer>(RoundedNumberOf(GetText()));
  if (HoldsBytes() && subtype_ == ValueSubtype::None) {
    const DigitRun run(GetText());
    return run.rest.empty() ? static_cast<Integer>(run.Number()) : 0;
  }
  if (!HasTextSubtype()) return 0;
  if constexpr (sizeof(Integer) == sizeof(int32_t)) {
    return LeadingInt(GetText());
  } else {
    return LeadingInt64(GetText());
  }
}

int32_t ZarnLibValue::AsLong() const { return AsInteger<int32_t>(); }

int64_t ZarnLibValue::AsInt64() const { return AsInteger<int64_t>(); }

double ZarnLibValue::AsDouble() const {
  if (kind_ == ZarnLibValueKind::Double) return data_.real;
  if (HoldsScaledMoney()) return static_cast<double>(data_.integer) / kMoneyScale;
  if (HoldsInteger()) return static_cast<double>(data_.integer);
  if (HoldsTime()) return OleDateOf(SystemTimeOf(data_.time));
  return HoldsBytes() ? DoubleOfText(GetText()) : 0;
}

bool ZarnLibValue::IsInt32() const {
  if (HoldsInteger()) return true;
  if (!HoldsTextOrBlob() || size_ == 0) return false;

  // The last digit is not looked at.
  const std::string_view digits = GetText().substr(GetText().starts_with('-') ? 1 : 0);
  return std::ranges::all_of(digits, IsDigit) &&
         LeadingInt64(digits) / 10 <= std::numeric_limits<int32_t>::max() / 10;
}

void ZarnLibValue::SetSystemTime(const SYSTEMTIME& time) {
  SetTime(ZarnLibValueKind::SystemTime, CalendarTimeOf(time));
}

void ZarnLibValue::SetDateTime(const RDateTime& time) { SetSystemTime(time.GetSystemTime()); }

void ZarnLibValue::SetSystemTimeNow() {
  SetSystemTime(UtcNow());
  subtype_ = ValueSubtype::UtcNow;
}

std::optional<CalendarTime> ZarnLibValue::GetTime() const {
  if (HoldsTime()) return data_.time;
  if (HoldsDateNumber()) return TimeOfNumber(data_.real);
  return std::nullopt;
}

bool ZarnLibValue::ConvertToDate() {
  std::optional<CalendarTime> time;
  if (HoldsTime()) time = data_.time;
  if (kind_ == ZarnLibValueKind::Double) time = TimeOfNumber(data_.real);
  if (HoldsTextOrBlob()) time = TimeOfText(GetText());
  if (time) SetTime(ZarnLibValueKind::SystemTime, *time);
  return time.has_value();
}

}  // namespace quorvanta
