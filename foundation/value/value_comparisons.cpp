// Equality and hashing.
#include <bit>
#include <cmath>

#include "foundation/text/ascii.h"
#include "foundation/text/string_printf.h"
#include "foundation/value/zarn_lib_value.h"

namespace quorvanta {
namespace {

constexpr uint32_t kHashOfNothing = 1;

// A tag that was never set agrees with any other.
template <typename Tag>
bool Conflict(Tag a, Tag b) {
  return a != Tag{} && b != Tag{} && a != b;
}

bool EqualToTenDecimals(double a, double b) {
  return a == b ||
         (std::trunc(a) == std::trunc(b) && StringPrintf("%.10f", a) == StringPrintf("%.10f", b));
}

uint32_t FoldHalves(uint64_t bits) { return static_cast<uint32_t>(bits >> 32 ^ bits); }

// Without the last bits, in which the rounding errors are.
uint32_t HashOfDouble(double number) {
  constexpr uint32_t kNoisyBits = 0xFF;
  return FoldHalves(std::bit_cast<uint64_t>(number)) & ~kNoisyBits;
}

uint32_t HashOfTime(const CalendarTime& time) {
  const auto pair = [](uint32_t low, uint32_t high) { return high << 16 | low; };
  return pair(time.year, time.month) ^ pair(0, time.day) ^ pair(time.hour, time.minute) ^
         pair(time.second, time.milliseconds);
}

uint32_t SumOfWords(ByteSpan bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); ++i) sum += uint32_t{bytes[i]} << (i % sizeof sum * 8);
  return sum;
}

}  // namespace

bool ZarnLibValue::EqualsSameKind(const ZarnLibValue& other) const {
  if (Conflict(kind_, other.kind_) || Conflict(subtype_, other.subtype_)) return false;

  // A value that was never set stands for the blank of any kind.
  if (kind_ == ZarnLibValueKind::Empty) return other.size_ == 0 && other.AsDouble() == 0;
  if (other.kind_ == ZarnLibValueKind::Empty) return other.EqualsSameKind(*this);

  if (HoldsInteger()) return data_.integer == other.data_.integer;
  if (kind_ == ZarnLibValueKind::Double) return EqualToTenDecimals(data_.real, other.data_.real);
  if (HoldsTime()) return data_.time == other.data_.time;
  if (HoldsBytes()) return GetText() == other.GetText();
  return kind_ == ZarnLibValueKind::Null;
}

bool ZarnLibValue::Compare(const ZarnLibValue& other) const {
  if (EqualsSameKind(other)) return true;
  if (HoldsScaledMoney() && other.HoldsScaledMoney()) return false;  // If only by a cent.
  if (kind_ == ZarnLibValueKind::Text && other.kind_ == ZarnLibValueKind::Null) return size_ == 0;

  const bool as_integers = kind_ == ZarnLibValueKind::Int32 ||
                           other.kind_ == ZarnLibValueKind::Int32 || (IsInt32() && other.IsInt32());
  return as_integers && AsInt64() == other.AsInt64();
}

bool ZarnLibValue::TextEquals(std::string_view text) const {
  return subtype_ == ValueSubtype::Text && EqualsNoCase(GetText(), text);
}

bool ZarnLibValue::StartsWithNoCase(const ZarnLibValue& start) const {
  return start.size_ > 0 && quorvanta::StartsWithNoCase(GetText(), start.GetText());
}

uint32_t ZarnLibValue::Hash() const {
  if (kind_ == ZarnLibValueKind::SystemTime || HoldsDateNumber()) return HashOfTime(*GetTime());
  if (kind_ == ZarnLibValueKind::Double || HoldsScaledMoney()) return HashOfDouble(AsDouble());
  if (kind_ == ZarnLibValueKind::Int32) return static_cast<uint32_t>(data_.integer);
  if (kind_ == ZarnLibValueKind::Int64) return FoldHalves(static_cast<uint64_t>(data_.integer));
  return size_ == 0 ? kHashOfNothing : SumOfWords(GetData());
}

}  // namespace quorvanta
