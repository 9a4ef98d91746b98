// The plain text forms of values.
#include "foundation/text/base32.h"
#include "foundation/text/md5.h"
#include "foundation/text/rstring.h"
#include "foundation/text/string_printf.h"
#include "foundation/time/rdate_time.h"
#include "foundation/value/system_time.h"
#include "foundation/value/zarn_lib_value.h"

namespace quorvanta {
namespace {

// With four decimals, and exact over the whole range.
std::string MoneyText(int64_t scaled) {
  const auto bits = static_cast<uint64_t>(scaled);
  const uint64_t magnitude = scaled < 0 ? 0 - bits : bits;
  return StringPrintf("%s%llu.%04llu", scaled < 0 ? "-" : "", magnitude / kMoneyScale,
                      magnitude % kMoneyScale);
}

std::string FixedDateText(const CalendarTime& time) {
  return std::string(RDateTime(SystemTimeOf(time)).Format("%d-%b-%Y %H:%M:%S"));
}

std::string NumericDateText(const CalendarTime& time) {
  return StringPrintf("%d-%d-%d %2.2d:%2.2d:%2.2d", time.day, time.month, time.year, time.hour,
                      time.minute, time.second);
}

std::string LocaleDateText(const CalendarTime& time, LCID locale) {
  constexpr int kRoom = 64;
  const SYSTEMTIME system_time = SystemTimeOf(time);
  char date[kRoom];
  char clock[kRoom];
  if (!GetDateFormatA(locale, 0, &system_time, nullptr, date, kRoom) ||
      !GetTimeFormatA(locale, 0, &system_time, nullptr, clock, kRoom)) {
    return {};
  }
  return StringPrintf("%s %s", date, clock);
}

std::string StyledDateText(const CalendarTime& time, const FormatOptions& options) {
  constexpr int kFirstFixedYear = 1901;
  constexpr int kLastFixedYear = 4399;
  const bool fixed = options.date_style == DateStyle::Fixed && time.year >= kFirstFixedYear &&
                     time.year <= kLastFixedYear;
  return fixed ? FixedDateText(time) : LocaleDateText(time, options.locale);
}

}  // namespace

std::string ZarnLibValue::FormatText(const FormatOptions& options) const {
  if (const std::optional<CalendarTime> time = GetTime()) {
    if (kind_ == ZarnLibValueKind::BrokenDownTime) return FixedDateText(*time);
    return HasDateSubtype() ? StyledDateText(*time, options) : NumericDateText(*time);
  }
  if (HoldsScaledMoney()) {
    const bool whole = data_.integer % kMoneyScale == 0;
    return whole ? std::to_string(AsInt64()) + ".0" : MoneyText(data_.integer);
  }
  if (HoldsInteger()) return std::to_string(data_.integer);
  if (kind_ == ZarnLibValueKind::Double) return StringPrintf("%.9f", data_.real);
  return HoldsBytes() || HasTextSubtype() ? std::string(GetText()) : std::string();
}

std::string ZarnLibValue::FormatIsoText(bool with_t) const {
  const std::optional<CalendarTime> time = GetTime();
  if (!time) return FormatText();
  return StringPrintf("%4.4d-%2.2d-%2.2d%c%2.2d:%2.2d:%2.2d", time->year, time->month, time->day,
                      with_t ? 'T' : ' ', time->hour, time->minute, time->second);
}

std::string ZarnLibValue::FormatCompactDate() const {
  const std::optional<CalendarTime> time = GetTime();
  if (!time) return {};
  const std::string date = StringPrintf("%d%2.2d%2.2d", time->year, time->month, time->day);
  const std::string clock = StringPrintf("%2.2d%2.2d%2.2d", time->hour, time->minute, time->second);
  return RSText_DigitPairsToBase32(date) + '-' + RSText_NumberToBase32(clock);
}

void ZarnLibValue::ConvertToText(const FormatOptions& options) {
  if (!HoldsBytes() || !HasTextSubtype()) SetText(FormatText(options));
}

void ZarnLibValue::Base32Decode() {
  if (size_ > 0) SetStored(kind_, subtype_, DecodeIdentifierText(GetText()));
}

std::string ZarnLibValue::GetMD5Hex() const {
  MD5Context context;
  MD5_Update(context, GetDataByKind());
  MD5_Final(context);
  return MD5_HexDigest(context);
}

RString::RString(const ZarnLibValue& value) { AssignValue(value); }

// Differs from FormatText in its decimals, and shows a date that is held as a double as a number.
void RString::AssignValue(const ZarnLibValue& value) {
  if (value.Kind() == ZarnLibValueKind::Double) {
    Assign(StringPrintf("%f", value.AsDouble()));
  } else if (value.IsInt64() && value.Subtype() == ValueSubtype::Money) {
    Assign(MoneyText(*ByteReader(value.GetDataByKind()).Read<int64_t>()));
  } else if (value.GetLength() > 0) {
    Assign(value.GetText());
  } else {
    Assign(value.FormatText());
  }
}

}  // namespace quorvanta
