// The names and values that a record set does not find in a column block.
#include "foundation/text/ascii.h"
#include "protocol/query/extension_columns.h"
#include "protocol/query/query_step_exe.h"
#include "protocol/query/zarn_lib_recordset.h"
#include "protocol/schema/table_def.h"
#include "protocol/schema/table_id.h"
#include "protocol/transport/host/zarn_lib_host.h"

namespace quorvanta {
namespace {

// The id at the end of a reply is the first half of a table's.
std::optional<Fixed32> TableIdOf(const ExchangeNotes& notes, const QuerySettings& settings) {
  // The id of the reply goes before the one in the settings. Only the first bytes of the result
  // are copied over; the braces have already zeroed the rest.
  if (notes.end_of_data_id) {
    Fixed32 id{};
    std::ranges::copy(*notes.end_of_data_id, id.begin());
    return id;
  }
  if (MarkOf(settings.table_id) != 0) return settings.table_id;
  return std::nullopt;
}

}  // namespace

const ColumnList& ZarnLibRecordset::DefinedColumns() const {
  return local_steps_ ? local_steps_->Columns() : client_.Notes().columns;
}

// Looks in the columns at hand first, then in the host's known tables, and asks for the definition
// last. A host with a table text settles the matter even when it does not know the table.
std::optional<int> ZarnLibRecordset::FindDefinedColumn(std::string_view name) const {
  if (const std::optional<int> ordinal = DefinedColumns().OrdinalOf(name)) return ordinal;

  const std::string& table_text = settings_.table_text;
  if (settings_.host && !table_text.empty()) {
    const std::shared_ptr<const ZarnLibTableDef> known = settings_.host->FindTableDef(table_text);
    return known ? known->columns.OrdinalOf(name) : std::nullopt;
  }

  ZarnLibTableDef table{.owner_id = settings_.endpoint_id};
  if (!table_text.empty()) {
    // The host is null here, since a host with a table text has returned above.
    table.RequestMetaByName(table_text, nullptr);
  } else if (const std::optional<Fixed32> id = TableIdOf(client_.Notes(), settings_)) {
    table.RequestMetaById(*id, settings_.host);
  }
  return table.columns.OrdinalOf(name);
}

// The object made here is kept, because GetValueWithoutBlock later asks it whether a column number
// is one of its own.
std::optional<int> ZarnLibRecordset::FindExtensionColumn(std::string_view name) {
  if (settings_.table_name.empty()) return std::nullopt;
  if (!extensions_) extensions_ = std::make_unique<ExtensionColumns>(settings_.table_name);
  return extensions_->ColumnOf(name);
}

// The list goes by name, so even ListOnly runs the query, through GetColumnName. Empty entries are
// skipped, and the first other entry with the name wins.
bool ZarnLibRecordset::GetListedValue(int column, ZarnLibValue& value) {
  const std::optional<std::string_view> name = GetColumnName(column);
  if (!name) return false;
  for (const ZarnLibNamedValue& entry : settings_.value_list) {
    if (entry.value.Kind() == ZarnLibValueKind::Empty || !EqualsNoCase(entry.name, *name)) continue;
    value.Copy(entry.value);
    return true;
  }
  return false;
}

bool ZarnLibRecordset::GetValueWithoutBlock(int column, ZarnLibValue& value) {
  if (local_steps_) {
    local_steps_->GetValue(column, value);
    return true;
  }
  if (extensions_ && extensions_->Has(column)) {
    // The key must be a column of the result: an extension could only ask for itself.
    const std::optional<int> key = FindBlock(ExtensionColumns::kKeyColumn);
    // FindBlock passes over detached blocks, so a detached key column leaves `value` untouched,
    // though the column still counts as existing.
    if (key && settings_.database) {
      extensions_->GetValue(*settings_.database, column, GetLong(*key), value);
    }
    return true;
  }
  if (HasColumn(column)) value.SetNull();  // Its block was detached.
  return false;
}

}  // namespace quorvanta
