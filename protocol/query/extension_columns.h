#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {

struct SqliteServices_DbConnection;

// Fields that the metadata text gives a table beyond the columns of a result. Their values lie in
// the table "table_extension" of a local database. Belongs to one thread.
class ExtensionColumns {
 public:
  // No result has a column of its own with a number this high.
  static constexpr int kFirstColumn = 0x1000000;

  // The column of a result that holds a row's key.
  static constexpr std::string_view kKeyColumn = "poid";

  explicit ExtensionColumns(std::string_view table_name) : table_name_(table_name) {}

  // A field gets its column number when it is first asked for.
  std::optional<int> ColumnOf(std::string_view name);
  bool Has(int column) const;

  // Leaves `value` as it is when the database has none for that row.
  void GetValue(const SqliteServices_DbConnection& database, int column, int32_t key,
                ZarnLibValue& value) const;

 private:
  enum class Table { Unreadable = -1, Other = 0, Suppliers = 260, PurchaseOrders = 301 };

  void LoadMetadata();
  std::optional<int> AddColumn(std::string_view name);

  const std::string table_name_;
  Table table_ = Table::Other;
  ZarnLibClient metadata_;
  std::map<std::string, std::optional<int>> columns_;  // By lower-case name.
  std::vector<int32_t> field_numbers_;                 // In the order of their columns.
};

}  // namespace quorvanta
