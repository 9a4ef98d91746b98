#include "protocol/schema/table_def.h"

#include "foundation/system/file.h"
#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "protocol/packet/field_values.h"
#include "protocol/schema/meta_fields.h"

namespace quorvanta {
namespace {

void ReadDefinitionLine(std::string_view line, ZarnLibTableDef& table) {
  if (line.find('=') == std::string_view::npos) return;
  const std::string_view key = TrimmedLeft(Before(line, "="));
  const std::string_view value = After(line, "=");
  if (EqualsNoCase(key, "field")) {
    table.columns.Append().SetName(value);
  } else if (StartsWithNoCase(key, "F") && IsDigits(key.substr(1))) {
    if (LeadingInt(key.substr(1)) == table_field::kName) table.name = value;
  }
}

ZarnLibTableDef SubTableOf(ByteSpan record, uint32_t owner_id) {
  const ByteSpan name = FindFieldData(FieldsOf(record), table_field::kName);
  return {.owner_id = owner_id, .name = std::string(AsText(name))};
}

}  // namespace

bool ZarnLibTableDef::NameEquals(std::string_view text) const { return EqualsNoCase(name, text); }

ZarnLibTableDef ZarnLibTableDef::Copy() const {
  return {.owner_id = owner_id, .name = name, .global_id = global_id, .columns = columns};
}

bool ZarnLibTableDef::LoadText(const std::wstring& path) {
  const std::optional<std::string> text = ReadFileContents(path);
  if (!text) return false;
  for (std::string_view rest = *text; !rest.empty();) {
    ReadDefinitionLine(TakeField(rest, "\r\n"), *this);
  }
  return !columns.empty();
}

void ZarnLibTableDef::DecodeFields(ByteSpan bytes) {
  ByteReader reader(bytes);
  while (VerbOf(reader.Rest()) == ZarnLibTVCH::kVerb) {
    const std::optional<ByteSpan> change = TakePacket(reader);
    if (!change) return;
    changes.emplace_back().Decode(*change);
  }

  const ByteSpan record = reader.Rest();
  if (record.size() < kPacketHeaderSize) return;
  const std::string_view verb = VerbOf(record);
  if (verb == kVerb) sub_tables.push_back(SubTableOf(record, owner_id));
  if (verb == ZarnLibColumnDef::kVerb) columns.Append().Decode(record);
  if (verb == ZarnLibMetaAttributes::kVerb) DecodeAttributes(record, attributes);
  if (verb == ZarnLibRelationship::kVerb) relationships.emplace_back().Decode(record);
}

}  // namespace quorvanta
