/*
 * Fills column definitions from the fields of a record and finds columns by name or number. Decode
 * hands an embedded attributes packet to DecodeAttributes and every other field to SetField. What
 * a record does not mention keeps its value.
 */
#include "protocol/schema/column_def.h"

#include <utility>

#include "foundation/text/ascii.h"
#include "protocol/packet/field_values.h"
#include "protocol/schema/meta_fields.h"

namespace quorvanta {
namespace {

constexpr std::string_view kQuotes = "'\"";

// Without a length, 'pid' in quotes has start 1, a target of 3 characters and end 4, and the
// result is 5 with the closing quote. Either kind of quote closes the text, whichever opened it.
size_t AssignUnquoted(std::string& target, std::string_view text, size_t length) {
  const auto quotes_at = [text](size_t at) {
    // Past the end the search finds nothing, which differs from `at` and gives 0.
    return text.find_first_of(kQuotes, at) == at ? 1 : 0;
  };
  const size_t start = quotes_at(0);
  target = length > 0 ? text.substr(start, length) : Before(text.substr(start), kQuotes);
  const size_t end = start + target.size();
  return end + quotes_at(end);
}

void SetField(ZarnLibColumnDef& column, const ZarnField& field) {
  using namespace column_field;
  const std::string_view text = AsText(field.data);
  const int32_t number = ZarnLibField_GetLong(field);
  switch (field.id) {
    case kName:
      // The size goes along as the length, so that a quote inside the text does not cut it short:
      // it's stays whole.
      column.SetName(text, text.size());
      break;
    case kDataType:
      column.SetType(number);
      break;
    case kDataLength:
      column.data_length = number;
      break;
    case kNumber14:
      // The first number other than 0 stays: after 5, a later 7 is ignored.
      if (column.number_14 == 0) column.number_14 = number;
      break;
    case kText15:
      column.SetText15(text, text.size());
      break;
    case kText17:
      column.SetText17(text, text.size());
      break;
    case kPrimaryKey:
      column.primary_key = number;
      break;
    case kNumber30:
      // A field of another type leaves the member empty, which is distinct from a 0 that was sent.
      if (field.type == FieldType::Int32) column.number_30 = number;
      break;
    case kNumber31:
      if (field.type == FieldType::Int32) column.number_31 = number;
      break;
    case kWord60:
      column.word_60 = ByteReader(field.data).Read<uint32_t>().value_or(0);
      break;
  }
}

}  // namespace

size_t ZarnLibColumnDef::SetName(std::string_view text, size_t length) {
  return AssignUnquoted(name, text, length);
}

size_t ZarnLibColumnDef::SetText15(std::string_view text, size_t length) {
  return AssignUnquoted(text_15, text, length);
}

size_t ZarnLibColumnDef::SetText17(std::string_view text, size_t length) {
  return AssignUnquoted(text_17, text, length);
}

void ZarnLibColumnDef::SetType(uint32_t code) {
  enum : uint32_t { kByte = 1, kInteger = 4, kText = 513, kOtherText = 514 };
  data_type = code;
  // Other codes leave the class as it was, which is Unknown in a new column.
  if (code == kByte || code == kInteger) value_class = ValueClass::Integer;
  if (code == kText || code == kOtherText) value_class = ValueClass::Text;
}

bool ZarnLibColumnDef::NameEquals(std::string_view text) const { return EqualsNoCase(name, text); }

void ZarnLibColumnDef::Decode(ByteSpan record) {
  for (const ZarnField& field : FieldRange(FieldsOf(record))) {
    if (IsEmbeddedPacket(field, ZarnLibMetaAttributes::kVerb)) {
      DecodeAttributes(field.data, attributes);
    } else {
      SetField(*this, field);
    }
  }
}

ZarnLibColumnDef& ColumnList::Append(ZarnLibColumnDef column) {
  // In a list of two, a column without an ordinal becomes number 2. One that brings its own keeps
  // it, so an ordinal need not be a position for operator[].
  if (column.ordinal < 0) column.ordinal = static_cast<int32_t>(size());
  return columns_.emplace_back(std::move(column));
}

std::optional<int> ColumnList::OrdinalOf(std::string_view name) const {
  for (const ZarnLibColumnDef& column : columns_) {
    if (column.NameEquals(name)) return column.ordinal;
  }
  return std::nullopt;
}

std::optional<std::string_view> ColumnList::NameOf(int ordinal) const {
  const auto column = std::ranges::find(columns_, ordinal, &ZarnLibColumnDef::ordinal);
  if (column == columns_.end()) return std::nullopt;
  return column->name;
}

}  // namespace quorvanta
