#include "protocol/schema/meta_text.h"

#include <set>

#include "foundation/system/file.h"
#include "foundation/text/ascii.h"
#include "protocol/schema/meta_fields.h"
#include "protocol/schema/meta_table.h"

namespace quorvanta {
namespace {

bool IsTableBoundary(std::string_view line) {
  return StartsWithNoCase(line, "#Begin#") || StartsWithNoCase(line, "#End#");
}

// Calls `take` with each table, until that gives false.
void ReadTables(std::string_view text, MetaReport& report, auto take) {
  std::optional<MetaTable> table(std::in_place, report);
  while (!text.empty()) {
    ++report.line_number;
    report.line = Trimmed(TakeField(text, "\n"));
    if (IsTableBoundary(report.line)) {
      table->Close();
      if (!take(*table)) return;
      table.emplace(report);
    } else if (!report.line.starts_with(';')) {
      table->ReadLine(report.line);
    }
  }
}

int AppendAllTables(std::string_view text, MetaReport& report, ZarnLibClient& result) {
  std::set<std::string> storages;
  int count = 0;
  ReadTables(text, report, [&](const MetaTable& table) {
    if (!table.Storage().empty() && !storages.insert(LowerCased(table.Storage())).second) {
      ZarnLibMeta_ReportIssue(report, {MetaIssueCode::StorageUsedTwice}, table.Storage());
    }
    result.AppendPacket(table.Record());
    ++count;
    return true;
  });
  return count;
}

bool CopyOneTable(std::string_view text, MetaReport& report, std::string_view storage,
                  ZarnLibClient& result) {
  bool found = false;
  ReadTables(text, report, [&](const MetaTable& table) {
    found = EqualsNoCase(table.Storage(), storage);
    if (found) result.AttachTxBuffer(table.Record(), Attach::Copy);
    return !found;
  });
  return found;
}

// A field of a "DMEF" record that holds a name.
struct NameField {
  FieldId id;
  bool repeats;
};

bool GoesBy(ByteSpan record, NameField where, std::string_view name) {
  constexpr size_t kCompared = 300;
  for (const ZarnField& field : FieldRange(FieldsOf(record))) {
    if (field.id != where.id) continue;
    if (EqualsNoCase(AsText(field.data).substr(0, kCompared), name.substr(0, kCompared))) {
      return true;
    }
    if (!where.repeats) break;
  }
  return false;
}

}  // namespace

int ZarnLibMeta_Load(const std::wstring& path, ZarnLibClient& result,
                     std::string_view wanted_storage, JsonWriter* issues) {
  if (result.GetTxLength() == 0) result.BeginPacket(kArrayVerb);
  const std::optional<std::string> text = ReadFileContents(path.empty() ? L"qzxmeta.txt" : path);
  if (!text) return 0;

  MetaReport report{.writer = issues};
  if (wanted_storage.empty()) return AppendAllTables(*text, report, result);
  return CopyOneTable(*text, report, wanted_storage, result) ? 1 : 0;
}

bool ZarnLibMeta_FromPacket(const ZarnLibClient& table, std::string_view name,
                            ZarnLibClient& record) {
  constexpr NameField kBestFirst[] = {{column_field::kStoredName, false},
                                      {column_field::kShownName, false},
                                      {column_field::kAliases166, true},
                                      {column_field::kAliases161, true}};
  for (const NameField where : kBestFirst) {
    for (const ZarnField& field : FieldRange(table.SearchArea())) {
      if (IsEmbeddedPacket(field, ZarnLibColumnDef::kVerb) && GoesBy(field.data, where, name)) {
        record.AttachTxBuffer(field.data, Attach::Copy);
        return true;
      }
    }
  }
  return false;
}

}  // namespace quorvanta
