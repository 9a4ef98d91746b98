#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/packet/compact_value.h"
#include "protocol/query/query_step.h"
#include "protocol/schema/column_def.h"

namespace quorvanta {

class ZarnLibHost;

// Runs one step on the cache file of a table, without the server: a cursor over the rows whose key
// equals the step's. Belongs to one thread.
class ZarnLibQueryStepExe {
 public:
  enum class Failure { None, NoTable, DamagedTable };

  // `owner` may be null; otherwise it serves a table that is not cached yet.
  ZarnLibQueryStepExe(uint32_t endpoint_id, ZarnLibHost* owner)
      : endpoint_id_(endpoint_id), owner_(owner) {}
  ZarnLibQueryStepExe(const ZarnLibQueryStepExe&) = delete;
  ZarnLibQueryStepExe& operator=(const ZarnLibQueryStepExe&) = delete;

  // `table_name` is for a step that has no table id.
  void SetStep(const ZarnLibQueryStep& step, std::string_view table_name);

  // Reads the table, and goes to the first row that matches.
  void ReadDatf();

  // To the next such row, and back to the first.
  void ReadResults();
  void Rewind();

  bool IsEof() const { return at_end_; }
  Failure WhyEnded() const { return failure_; }
  const ColumnList& Columns() const { return columns_; }

  // Of the current row. Null for a column that has no value or does not exist.
  CompactValue GetCell(int column) const;
  void GetValue(int column, ZarnLibValue& value) const;

 private:
  std::optional<std::string> ReadTableFile() const;
  bool ReadHeader();
  std::optional<int> KeyColumn() const;
  bool ReadRow();

  const uint32_t endpoint_id_;
  ZarnLibHost* const owner_;
  ZarnLibQueryStep step_;
  std::string table_name_;

  std::string file_;
  ColumnList columns_;
  ByteSpan rows_;  // In `file_`, as are the texts of `row_`.
  ByteSpan unread_;
  std::vector<CompactValue> row_;

  std::optional<int> key_column_;
  bool at_end_ = true;
  Failure failure_ = Failure::None;
};

}  // namespace quorvanta
