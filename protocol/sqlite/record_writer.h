#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/sqlite/statement.h"

namespace quorvanta::SqliteServices {

// Writes rows of one table. Define the columns once; then, for each row, call Insert, set its
// values and call Update. A failure is reported as a flow error. Belongs to one thread at a time.
//
// The table, the condition and the returning clause are SQL, and so never come from outside. Column
// names and values may.
class RecordWriter {
 public:
  static constexpr int kMaxColumns = 500;
  static constexpr uint32_t kBlobColumn = 546;  // The one type code that matters here.

  enum class Mode { InsertOrReplace, InsertOrIgnore, Update };

  // Bytes that are referred to must stay as they are until Update.
  enum class Keep { Copy, Reference };

  struct ReturnedColumn {
    std::string name;
    std::string value;
  };

  // `site` is the flow id of a failure to prepare; 0 chooses a common one.
  RecordWriter(const SqliteServices_DbConnection& connection, std::string_view table,
               uint32_t site = 0);

  // Call these and DefineColumn between rows. An update without a condition changes every row; only
  // the inserting modes return anything.
  void SetMode(Mode mode);
  void SetReturning(std::string_view columns);
  void SetWhere(std::string_view condition) { where_ = condition; }

  // Here and below, an index outside 0 to kMaxColumns - 1 is ignored.
  void DefineColumn(int index, std::string_view name, uint32_t type = 0);

  // Begins a row. A column that is given no value is inserted as null, or left alone by an update.
  void Insert();

  void SetInt(int index, int32_t value) { Set(index, value); }
  void SetLong(int index, int32_t value) { Set(index, value); }
  void SetInt64(int index, int64_t value) { Set(index, value); }
  void SetDouble(int index, double value) { Set(index, value); }
  void SetText(int index, std::string_view text, Keep keep = Keep::Copy);

  // No bytes give a null in any column. Others are ignored unless the column is a kBlobColumn.
  void SetBlob(int index, ByteSpan bytes, Keep keep = Keep::Copy);

  // Writes the row. False when that failed.
  bool Update();

  const std::vector<ReturnedColumn>& Returned() const { return returned_; }

 private:
  struct Column {
    std::string name;
    uint32_t type = 0;
    std::optional<BoundValue> value;  // For the current row.
  };

  Column* ColumnAt(int index);
  void Set(int index, BoundValue value);
  std::string InsertSql() const;
  std::string UpdateSql() const;
  bool BindValues();
  void CollectReturned();

  const std::string table_;
  const uint32_t site_;
  Mode mode_ = Mode::InsertOrReplace;
  std::string where_;
  std::string returning_;
  std::vector<Column> columns_;

  Statement statement_;
  bool statement_is_reusable_ = false;
  std::vector<ReturnedColumn> returned_;
  int64_t rows_begun_ = 0;
};

}  // namespace quorvanta::SqliteServices
