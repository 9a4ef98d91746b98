#include "protocol/packet/field_values.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/value/value_kind.h"
#include "foundation/value/wire_fields.h"

namespace quorvanta {
namespace {

constexpr size_t kLongestNumberText = 33;

template <typename Number>
Number NumberIn(const ZarnField& field) {
  return ByteReader(field.data).Read<Number>().value_or(0);
}

// A field of up to four bytes.
int32_t SmallIntegerIn(const ZarnField& field) {
  int32_t number = 0;
  std::memcpy(&number, field.data.data(), std::min(field.data.size(), sizeof number));
  return number;
}

// Here neither white space nor a plus sign may come first.
int32_t IntegerOfText(std::string_view text) {
  return !text.empty() && (text[0] == '-' || IsDigit(text[0])) ? LeadingInt(text) : 0;
}

int32_t IntegerOfGroup(ByteSpan fields) {
  std::optional<int32_t> first_text;
  for (const ZarnField& member : FieldRange(fields)) {
    const FieldType type = member.type;
    if (type == FieldType::Byte || type == FieldType::Int32 || type == FieldType::Money) {
      return ZarnLibField_GetLong(member);
    }
    if (type == FieldType::Text && !first_text) first_text = ZarnLibField_GetLong(member);
  }
  return first_text.value_or(0);
}

double NumberOfDecimal(ByteSpan data) {
  ByteReader reader(data);
  const std::optional<PackedDecimal> decimal = ReadPackedDecimal(reader);
  return decimal ? LeadingDouble(decimal->Text()) : 0;
}

ValueSubtype SubtypeOfBytes(FieldType type) {
  if (type == FieldType::Raw) return ValueSubtype::RawText;
  if (type == FieldType::Fixed16) return ValueSubtype::Bytes;
  if (type == FieldType::Fixed32) return ValueSubtype::EightIntegers;
  return ValueSubtype::None;
}

}  // namespace

int32_t ZarnLibField_GetLong(const ZarnField& field) {
  switch (field.type) {
    case FieldType::PackedDate:
    case FieldType::Int32:
    case FieldType::Money:
    case FieldType::Int64:
      return NumberIn<int32_t>(field);
    case FieldType::Byte:
      return NumberIn<uint8_t>(field);
    case FieldType::Double:
      return TruncatedInt(NumberIn<double>(field));
    case FieldType::Text:
      return IntegerOfText(AsText(field.data));
    case FieldType::Group:
      return IntegerOfGroup(field.data);
    default:
      return 0;
  }
}

double ZarnLibField_GetDouble(const ZarnField& field, double fallback) {
  switch (field.type) {
    case FieldType::Decimal:
      return NumberOfDecimal(field.data);
    case FieldType::PackedDate:
    case FieldType::DateTime:
      return ZarnLibField_GetValue(field).AsDouble();
    case FieldType::Null:
      return fallback;
    case FieldType::Double:
      return NumberIn<double>(field);
    case FieldType::Int64:
      return static_cast<double>(NumberIn<int64_t>(field));
    case FieldType::Money:
      return static_cast<double>(NumberIn<int64_t>(field)) / kMoneyScale;
    case FieldType::Text:
      if (field.data.empty() || field.data.size() > kLongestNumberText) return fallback;
      return LeadingDouble(AsText(field.data));
    default:
      return ZarnLibField_GetLong(field);
  }
}

ZarnLibValue ZarnLibField_GetValue(const ZarnField& field) {
  ZarnLibValue value;
  if (field.type == FieldType::Text) {
    value.SetText(AsText(field.data));
  } else if (field.data.empty()) {
    value.SetNull();
  } else if (field.type >= FieldType::Byte && field.type <= FieldType::Int32) {
    value.SetInt32(SmallIntegerIn(field));
  } else {
    value.DecodeWireField(static_cast<char>(field.type), field.data);
    if (field.type == FieldType::PackedDate) value.SetSubtype(ValueSubtype::Date);
  }
  return value;
}

ZarnLibValue ZarnLibDecoder_FieldValue(const ZarnField& field) {
  ZarnLibValue value;
  switch (field.type) {
    case FieldType::Marker:
    case FieldType::NamedList:
    case FieldType::Group:
    case FieldType::Packet:
    case FieldType::Decimal:
      break;
    case FieldType::Null:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Double:
    case FieldType::PackedDate:
    case FieldType::DateTime:
    case FieldType::Typed:
      value.DecodeWireField(static_cast<char>(field.type), field.data);
      break;
    case FieldType::Fixed4:
      value.SetInt32(NumberIn<int32_t>(field));
      break;
    case FieldType::Fixed8:
      value.SetInt64(NumberIn<int64_t>(field));
      break;
    default:
      value.SetText(AsText(field.data), SubtypeOfBytes(field.type));
  }
  return value;
}

int32_t FindFieldLong(ByteSpan fields, FieldId id) {
  const std::optional<ZarnField> field = FindField(fields, id);
  return field ? ZarnLibField_GetLong(*field) : 0;
}

ByteSpan FindFieldData(ByteSpan fields, FieldId id) {
  const std::optional<ZarnField> field = FindField(fields, id);
  return field ? field->data : ByteSpan();
}

void AssignCompactValue(const CompactValue& compact, ZarnLibValue& value) {
  switch (compact.kind) {
    case CompactKind::None:
      return;
    case CompactKind::Null:
      return value.SetNull();
    case CompactKind::Int32:
      return value.SetInt32(static_cast<int32_t>(compact.integer));
    case CompactKind::Int64:
      return value.SetInt64(compact.integer);
    case CompactKind::Money:
      return value.SetMoney(compact.integer);
    case CompactKind::Double:
      return value.SetDouble(compact.real);
    case CompactKind::Date:
      return value.SetDate(compact.real);
    case CompactKind::Text:
      return value.SetText(compact.text);
  }
}

bool ZarnLib_DecodeCompactValue(ByteReader& stream, ZarnLibValue& value) {
  const std::optional<CompactValue> compact = ReadStepValue(stream);
  if (compact) AssignCompactValue(*compact, value);
  return compact.has_value();
}

}  // namespace quorvanta
