// Values from packet fields, and into columns.
#include <algorithm>
#include <array>
#include <limits>

#include "foundation/value/compact_code.h"
#include "foundation/value/wire_fields.h"
#include "foundation/value/zarn_lib_value.h"

namespace quorvanta {
namespace {

template <typename Number>
bool ReadInto(ZarnLibValue& value, void (ZarnLibValue::*set)(Number), ByteSpan data) {
  const std::optional<Number> number = ByteReader(data).Read<Number>();
  if (number) (value.*set)(*number);
  return number.has_value();
}

// The first `Count` numbers of a structure.
template <typename Number, size_t Count>
std::optional<std::array<Number, Count>> ReadMembers(ByteSpan data) {
  std::array<Number, Count> members;
  if (data.size() < sizeof members) return std::nullopt;
  std::memcpy(members.data(), data.data(), sizeof members);
  return members;
}

// A typed field carries a date as the sender's SYSTEMTIME or its struct tm.
std::optional<CalendarTime> ParseSystemTime(ByteSpan data) {
  const auto members = ReadMembers<uint16_t, 8>(data);
  if (!members) return std::nullopt;
  const auto [year, month, weekday, day, hour, minute, second, milliseconds] = *members;
  return CalendarTime{year, month, day, hour, minute, second, milliseconds};
}

std::optional<CalendarTime> ParseBrokenDownTime(ByteSpan data) {
  constexpr uint32_t kBaseYear = 1900;
  const auto members = ReadMembers<uint32_t, 6>(data);
  if (!members) return std::nullopt;
  const auto [second, minute, hour, day, months, years] = *members;
  const auto field = [](uint32_t number) { return static_cast<uint16_t>(number); };
  return CalendarTime{field(kBaseYear + years),
                      field(1 + months),
                      field(day),
                      field(hour),
                      field(minute),
                      field(second)};
}

// All of it or nothing.
bool WriteCoded(std::span<uint8_t>& space, CompactCode code, ByteSpan head = {},
                ByteSpan tail = {}) {
  const size_t size = sizeof code + head.size() + tail.size();
  if (size > space.size()) return false;
  space.front() = static_cast<uint8_t>(code);
  std::ranges::copy(tail, std::ranges::copy(head, space.begin() + sizeof code).out);
  space = space.subspan(size);
  return true;
}

}  // namespace

bool ZarnLibValue::DecodeWireField(char type, ByteSpan data) {
  switch (type) {
    case 'A':
      SetNull();
      return true;
    case 'E':
      return ReadInto(*this, &ZarnLibValue::SetInt32, data);
    case 'e':
      return ReadInto(*this, &ZarnLibValue::SetInt64, data);
    case 'I':
      return ReadInto<int64_t>(*this, &ZarnLibValue::SetMoney, data);
    case 'i':
      return ReadInto(*this, &ZarnLibValue::SetDouble, data);
    case '#': {
      ByteReader reader(data);
      const std::optional<PackedDecimal> decimal = ReadPackedDecimal(reader);
      if (decimal) SetText(decimal->Text());
      return decimal.has_value();
    }
    case '.': {
      const std::optional<uint32_t> packed = ByteReader(data).Read<uint32_t>();
      if (packed) SetBrokenDownTime(UnpackLocalTime(*packed));
      return packed.has_value();
    }
    case 'y': {
      const std::optional<CalendarTime> time = ParseUtcTime(data);
      if (time) SetTime(ZarnLibValueKind::SystemTime, *time);
      return time.has_value();
    }
    case 'j': {
      const std::optional<TypedField> field = ParseTypedField(data);
      return field && SetTypedField(*field);
    }
    default:
      SetText(AsText(data));
      return true;
  }
}

bool ZarnLibValue::SetTypedField(const TypedField& field) {
  switch (field.kind) {
    case ZarnLibValueKind::Empty:
    case ZarnLibValueKind::Null:
      Become(field.kind, field.subtype);
      break;
    case ZarnLibValueKind::Int32:
      if (!ReadInto(*this, &ZarnLibValue::SetInt32, field.value)) return false;
      break;
    case ZarnLibValueKind::Int64:
      if (!ReadInto(*this, &ZarnLibValue::SetInt64, field.value)) return false;
      break;
    case ZarnLibValueKind::Double:
      if (!ReadInto(*this, &ZarnLibValue::SetDouble, field.value)) return false;
      break;
    case ZarnLibValueKind::BrokenDownTime:
    case ZarnLibValueKind::SystemTime: {
      const std::optional<CalendarTime> time = field.kind == ZarnLibValueKind::SystemTime
                                                   ? ParseSystemTime(field.value)
                                                   : ParseBrokenDownTime(field.value);
      if (!time) return false;
      SetTime(field.kind, *time);
      break;
    }
    default:
      SetStored(field.kind, field.subtype, AsText(field.value));
  }
  subtype_ = field.subtype;
  return true;
}

bool ZarnLibValue::EncodeCompact(std::span<uint8_t>& space) const {
  const bool blank =
      kind_ == ZarnLibValueKind::Text && subtype_ == ValueSubtype::None && size_ == 0;
  if (IsNull() || blank) return WriteCoded(space, CompactCode::Null);
  if (kind_ == ZarnLibValueKind::Int32)
    return WriteCoded(space, CompactCode::Int32, GetDataByKind());

  const bool plain_double = kind_ == ZarnLibValueKind::Double && subtype_ == ValueSubtype::Double;
  if (plain_double || HoldsDateNumber() || HoldsScaledMoney()) {
    return WriteCoded(space, CompactCode::Double, BytesOf(AsDouble()));
  }

  if (!HoldsBytes() || !HasTextSubtype() || size_ > std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  return WriteCoded(space, CompactCode::LongText, BytesOf(static_cast<uint32_t>(size_)), GetData());
}

}  // namespace quorvanta
