/*
 * Hands out column numbers for names that the metadata defines, and reads their values from the
 * local database with one query per value. ColumnOf has to come first: it loads the metadata and
 * adds the field. A number that it has not handed out is refused by Has and GetValue.
 */
#include "protocol/query/extension_columns.h"

#include <utility>

#include "foundation/text/ascii.h"
#include "foundation/text/string_printf.h"
#include "protocol/schema/meta_fields.h"
#include "protocol/schema/meta_text.h"
#include "protocol/sqlite/cursor.h"

namespace quorvanta {

std::optional<int> ExtensionColumns::ColumnOf(std::string_view name) {
  if (table_ == Table::Other) LoadMetadata();
  if (table_ == Table::Other || table_ == Table::Unreadable) return std::nullopt;

  // Names that are not found are kept too, with no number, so each name is looked up in the
  // metadata once.
  const auto [known, is_new] = columns_.try_emplace(LowerCased(name));
  if (is_new) known->second = AddColumn(name);
  return known->second;
}

bool ExtensionColumns::Has(int column) const {
  return column >= kFirstColumn && std::cmp_less(column - kFirstColumn, field_numbers_.size());
}

void ExtensionColumns::GetValue(const SqliteServices_DbConnection& database, int column,
                                int32_t key, ZarnLibValue& value) const {
  // The key of no other table is known.
  if (table_ != Table::PurchaseOrders || !Has(column)) return;
  const std::string sql = StringPrintf(
      "select adata from table_extension where trgtablendx=%d and fnum=%d and trgkey=%d",
      static_cast<int>(table_), field_numbers_[column - kFirstColumn], key);
  SqliteServices::Cursor rows(database, sql);
  if (!rows.IsEof()) value = rows.GetValue(0);
}

void ExtensionColumns::LoadMetadata() {
  // Leaves the state Other, so an unreadable definition is not loaded again.
  if (ZarnLibMeta_Load({}, metadata_, table_name_) == 0) {
    table_ = Table::Unreadable;
  } else if (EqualsNoCase(table_name_, "poheader")) {
    table_ = Table::PurchaseOrders;
  } else if (EqualsNoCase(table_name_, "suppliers")) {
    table_ = Table::Suppliers;
  }
}

std::optional<int> ExtensionColumns::AddColumn(std::string_view name) {
  ZarnLibClient record;
  if (!ZarnLibMeta_FromPacket(metadata_, name, record)) return std::nullopt;
  const int32_t field_number = record.GetFieldInt(column_field::kNumber);
  if (field_number < 1) return std::nullopt;

  // Taken before the push, so the first field gets 0x1000000 and the second 0x1000001, and
  // subtracting kFirstColumn gives back the index.
  const int column = kFirstColumn + static_cast<int>(field_numbers_.size());
  field_numbers_.push_back(field_number);
  return column;
}

}  // namespace quorvanta
