#include "protocol/schema/meta_table.h"

#include "foundation/text/ascii.h"
#include "protocol/schema/meta_fields.h"
#include "protocol/schema/table_def.h"

namespace quorvanta {
namespace {

constexpr std::string_view kStorageWord = "storage";
constexpr std::string_view kKeyVerb = "DMEK";

void AddIfAbsent(ZarnLibClient& record, FieldId id, int32_t value) {
  if (!record.HasField(id)) record.AddLong(id, value);
}

}  // namespace

MetaTable::MetaTable(MetaReport& report) : report_(report) {
  table_.BeginPacket(ZarnLibTableDef::kVerb);
}

void MetaTable::ReadLine(std::string_view line) {
  if (StartsWithNoCase(line, kStorageWord)) {
    const std::string_view rest = line.substr(kStorageWord.size());
    if (!rest.starts_with('=')) storage_ = TrimmedLeft(rest);
  } else if (StartsWithNoCase(line, ZarnLibTableDef::kVerb)) {
    BeginTable();
  } else if (StartsWithNoCase(line, ZarnLibColumnDef::kVerb)) {
    BeginRecord(Open::Field, ZarnLibColumnDef::kVerb);
  } else if (StartsWithNoCase(line, kKeyVerb)) {
    BeginRecord(Open::Key, kKeyVerb);
  } else if (line.find('=') != std::string_view::npos) {
    ReadAttribute(LowerCased(Before(line, "=")), After(line, "="));
  }
}

void MetaTable::Close() {
  ZarnLibMeta_FlushRecords();
  AddTypeDefaults();
  if (!storage_.empty() && !table_.HasField(table_field::kName)) {
    table_.AddString(table_field::kName, storage_);
  }
}

void MetaTable::BeginTable() {
  table_.Reset();
  table_.BeginPacket(ZarnLibTableDef::kVerb);
  inside_table_ = true;
}

void MetaTable::BeginRecord(Open kind, std::string_view verb) {
  ZarnLibMeta_FlushRecords();
  record_.BeginPacket(verb);
  open_ = kind;
}

void MetaTable::ZarnLibMeta_FlushRecords() {
  if (record_.GetTxLength() > kPacketHeaderSize) {
    if (open_ == Open::Field) CheckDataType();
    if (open_ == Open::Key) AddIfAbsent(record_, key_field::kUnique, 1);
    table_.AppendPacket(record_);
  }
  record_.Reset();
  open_ = Open::Nothing;
  report_.field_number = 0;
}

// A field that is to be created in a database needs a type.
void MetaTable::CheckDataType() const {
  const std::optional<std::string> name = record_.GetFieldText(column_field::kStoredName);
  if (!name || storage_.empty() || record_.HasField(column_field::kDataType)) return;
  const uint32_t flags =
      table_.GetFieldInt(table_field::kAutoCreate) | record_.GetFieldInt(column_field::kAutoCreate);
  if (flags & kMetaFlagNo) return;
  ZarnLibMeta_ReportIssue(
      report_, {.code = MetaIssueCode::NoDataType, .record_field = column_field::kDataType}, *name);
}

void MetaTable::AddTypeDefaults() {
  using namespace table_field;
  constexpr int32_t kAlwaysAllFields = 0x2000001;
  constexpr struct {
    Type type;
    FieldId id;
    int32_t value;
  } kDefaults[] = {
      {Type::Log, kResidence, 1},       {Type::Log, kAutoCreate, kAlwaysAllFields},
      {Type::Log, kUpdateFlags, 0x100}, {Type::Log, kNumber22, 1},
      {Type::PosRef, kResidence, 29},   {Type::PosRef, kAutoCreate, kAlwaysAllFields},
      {Type::PosRef, kNumber22, 6},     {Type::PosRef, kAccess, 0xF0101},
      {Type::PosTxn, kResidence, 5},    {Type::PosTxn, kAutoCreate, kAlwaysAllFields},
      {Type::PosTxn, kAccess, 0xF0F0F},
  };

  for (const auto& [type, id, value] : kDefaults) {
    if (type == type_) AddIfAbsent(table_, id, value);
  }
  if (type_ != Type::None) table_.AddLong(kType, static_cast<int32_t>(type_));
}

}  // namespace quorvanta
