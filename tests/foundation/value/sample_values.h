// Values in one expression, for tables of cases.
#pragma once

#include <string_view>

#include "foundation/value/system_time.h"
#include "foundation/value/wire_fields.h"
#include "foundation/value/zarn_lib_value.h"

namespace quorvanta::test {

inline constexpr CalendarTime kFifthOfMarch{2024, 3, 5, 7, 8, 9};

template <typename... Parameters, typename... Arguments>
ZarnLibValue MadeBy(void (ZarnLibValue::*set)(Parameters...), Arguments... arguments) {
  ZarnLibValue value;
  (value.*set)(arguments...);
  return value;
}

inline ZarnLibValue Null() { return MadeBy(&ZarnLibValue::SetNull); }
inline ZarnLibValue Int32(int32_t number) { return MadeBy(&ZarnLibValue::SetInt32, number); }
inline ZarnLibValue Int64(int64_t number) { return MadeBy(&ZarnLibValue::SetInt64, number); }
inline ZarnLibValue Double(double number) { return MadeBy(&ZarnLibValue::SetDouble, number); }
inline ZarnLibValue Date(double date) { return MadeBy(&ZarnLibValue::SetDate, date); }

inline ZarnLibValue Money(int64_t scaled) {
  return MadeBy<int64_t>(&ZarnLibValue::SetMoney, scaled);
}

inline ZarnLibValue Text(std::string_view text, ValueSubtype subtype = ValueSubtype::Text) {
  return MadeBy<std::string_view, ValueSubtype>(&ZarnLibValue::SetText, text, subtype);
}

inline ZarnLibValue SystemTime(const CalendarTime& time) {
  return MadeBy(&ZarnLibValue::SetSystemTime, SystemTimeOf(time));
}

inline ZarnLibValue BrokenDownTime(const CalendarTime& time) {
  return MadeBy(&ZarnLibValue::SetBrokenDownTime, time);
}

inline ZarnLibValue Blob(std::string_view bytes) {
  ZarnLibValue value;
  value.SetTypedField({.kind = ZarnLibValueKind::Blob, .value = AsBytes(bytes)});
  return value;
}

}  // namespace quorvanta::test
