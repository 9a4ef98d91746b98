#include "protocol/packet/field_text.h"

#include "foundation/text/base64.h"
#include "foundation/text/string_printf.h"
#include "foundation/value/wire_fields.h"
#include "protocol/packet/field_values.h"

namespace quorvanta {
namespace {

std::string TimeText(const CalendarTime& time) {
  return StringPrintf("%d|%d|%d|%d|%d|%d||", time.year, time.month, time.day, time.hour,
                      time.minute, time.second);
}

std::string WordsText(ByteSpan data) {
  std::string text;
  ByteReader reader(data);
  while (const std::optional<int32_t> word = reader.Read<int32_t>()) {
    if (!text.empty()) text += ',';
    text += std::to_string(*word);
  }
  return text;
}

}  // namespace

std::optional<std::string> NumberText(const ZarnField& field) {
  switch (field.type) {
    case FieldType::Byte:
    case FieldType::Int32:
    case FieldType::Int64:
      return std::to_string(ZarnLibField_GetValue(field).AsInt64());
    case FieldType::Decimal:
    case FieldType::Double:
      return StringPrintf("%f", ZarnLibField_GetDouble(field));
    default:
      return std::nullopt;
  }
}

std::optional<std::string> NumberListText(const ZarnField& field) {
  switch (field.type) {
    case FieldType::PackedDate:
      return TimeText(UnpackLocalTime(static_cast<uint32_t>(ZarnLibField_GetLong(field))));
    case FieldType::DateTime:
      return TimeText(ParseUtcTime(field.data).value_or(CalendarTime{}));
    case FieldType::Money:
    case FieldType::Bytes12:
    case FieldType::Guid:
    case FieldType::Fixed32:
      return WordsText(field.data);
    default:
      return std::nullopt;
  }
}

std::optional<int32_t> AppendixNumber(ZarnPacket packet) {
  constexpr FieldId kNumberField = 2;
  if (VerbOf(packet) != "APPE") return std::nullopt;
  return FindFieldLong(FieldsOf(packet), kNumberField);
}

bool StartsRawPart(const ZarnField& field, RenderStyle style) {
  constexpr FieldId kRawMarkField = 120;
  return style == RenderStyle::Raw && field.id == kRawMarkField && field.HasData();
}

bool IsScrambledPacket(const ZarnField& field) {
  return IsEmbeddedPacket(field) && VerbOf(field.data).starts_with("SCR");
}

std::string OpaqueText(ZarnPacket packet) { return Base64Encoded(AsText(FieldsOf(packet))); }

}  // namespace quorvanta
