// The attribute lines of a table, a field and a key. One with a name that is not known is ignored.
#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "protocol/schema/meta_fields.h"
#include "protocol/schema/meta_table.h"

namespace quorvanta {
namespace {

// What a report calls the "type" attribute.
constexpr FieldId kTypeInReports = 999'999;

void AddAccess(ZarnLibClient& table, std::string_view value) {
  table.AddLong(table_field::kAccess, static_cast<int32_t>(ZarnLibMeta_ParseAccess(value)));
}

int32_t DatabaseTypeOf(std::string_view value) {
  constexpr std::pair<std::string_view, int32_t> kTypes[] = {
      {"read", 1}, {"write", 2}, {"extended", 3}, {"mediadata", 10}, {"sup2", 11}};
  for (const auto& [word, type] : kTypes) {
    if (EqualsNoCase(value, word)) return type;
  }
  return LeadingInt(value);
}

}  // namespace

void MetaTable::ReadAttribute(std::string_view name, std::string_view value) {
  const FieldId id = IsDigits(name) ? static_cast<FieldId>(LeadingInt(name)) : kNoFieldId;
  const bool numbered = id != kNoFieldId;
  if (open_ == Open::Field) {
    numbered ? SetFieldAttribute(id, value) : SetFieldAttribute(name, value);
  } else if (open_ == Open::Key) {
    if (numbered) SetKeyAttribute(id, value);
  } else if (inside_table_) {
    numbered ? SetTableAttribute(id, value) : SetTableAttribute(name, value);
  }
}

void MetaTable::SetFieldAttribute(std::string_view name, std::string_view value) {
  using namespace column_field;
  if (name == "autocreate") {
    if (IsMetaNumber(value)) return record_.AddString(kAutoCreate, value);
    AddWords(record_, kAutoCreate, ZarnLibMeta_ParseFlags(value), {.record_field = kAutoCreate});
  } else if (name == "datatype") {
    AddWords(record_, kDataType, ZarnLibMeta_ParseDataType(value),
             {.code = MetaIssueCode::UnknownDataType, .table_field = kDataType});
  } else if (name == "datalength" || name == "datalen") {
    if (const int32_t length = LeadingInt(value); length > 0) record_.AddLong(kDataLength, length);
  } else if (name == "jsonoutput") {
    if (IsMetaNumber(value)) return record_.AddString(kJsonOutput, value);
    AddWords(record_, kJsonOutput, ZarnLibMeta_ParseDataType(value), {.record_field = kJsonOutput});
  } else if (name == "pk") {
    AddWords(record_, kPrimaryKey, ZarnLibMeta_ParsePk(value), {.table_field = kPrimaryKey});
  }
}

void MetaTable::SetFieldAttribute(FieldId id, std::string_view value) {
  record_.AddString(id, value);
  if (id == column_field::kNumber) report_.field_number = LeadingInt(value);
}

void MetaTable::SetKeyAttribute(FieldId id, std::string_view value) {
  if (id == key_field::kUnique) {
    const std::string word = LowerCased(value);
    if (word == "unique") return record_.AddLong(id, 1);
    if (word == "notunique" || word == "dups") return record_.AddLong(id, 0);
    if (IsMetaNumber(word)) return record_.AddLong(id, LeadingInt(word));
  }
  record_.AddString(id, value);
}

void MetaTable::SetTableAttribute(std::string_view name, std::string_view value) {
  using namespace table_field;
  if (name == "type") {
    SetType(value);
  } else if (name == "autocreate") {
    if (IsMetaNumber(value)) return table_.AddString(kAutoCreate, value);
    AddWords(table_, kAutoCreate, ZarnLibMeta_ParseFlags(value), {.table_field = kAutoCreate});
  } else if (name == "autocreatesetting") {
    table_.AddString(kAutoCreateSetting, value);
  } else if (name == "dbtype") {
    SetDatabaseType(value);
  } else if (name == "tablendx" || name == "tableindex") {
    table_.AddLong(kIndex, LeadingInt(value));
  } else if (name == "desription") {  // Spelt as the files spell it.
    table_.AddString(kDescription, value);
  } else if (name == "distributedaccess" || name == "distributed-access") {
    AddAccess(table_, value);
  } else if (name == "datareside" || name == "reside") {
    AddWords(table_, kResidence, ZarnLibMeta_ParseResidence(value), {.table_field = kResidence});
  } else if (name == "updateflags") {
    AddWords(table_, kUpdateFlags, ZarnLibMeta_ParseUpdateFlags(value),
             {.table_field = kUpdateFlags});
  }
}

void MetaTable::SetTableAttribute(FieldId id, std::string_view value) {
  if (id == table_field::kResidence) return table_.AddLong(id, LeadingInt(value));
  if (id == table_field::kAccess) return AddAccess(table_, value);
  table_.AddString(id, value);
}

void MetaTable::SetType(std::string_view value) {
  if (EqualsNoCase(value, "log")) {
    type_ = Type::Log;
  } else if (EqualsNoCase(value, "posref")) {
    type_ = Type::PosRef;
  } else if (EqualsNoCase(value, "postxn")) {
    type_ = Type::PosTxn;
  } else {
    ZarnLibMeta_ReportIssue(report_, {.table_field = kTypeInReports}, value);
  }
}

void MetaTable::SetDatabaseType(std::string_view value) {
  const int32_t type = DatabaseTypeOf(value);
  if (type > 0) return table_.AddLong(table_field::kDatabaseType, type);
  ZarnLibMeta_ReportIssue(report_, {.table_field = table_field::kDatabaseType}, value);
}

void MetaTable::AddWords(ZarnLibClient& record, FieldId id, const ParsedWords& words,
                         MetaIssue issue) {
  record.AddLong(id, static_cast<int32_t>(words.value));
  ZarnLibMeta_ReportUnknownWords(report_, issue, words.unknown);
}

}  // namespace quorvanta
