#pragma once

#include "addin/selection/column.h"
#include "protocol/query/zarn_lib_recordset.h"

namespace quorvanta {

// Turns one column of a query's result into a Column. A null reads as 0 or as the empty text.
// Belongs to the thread of the record set.
class ColumnReader {
 public:
  // Values are converted to the `declared` kind, except that a large integer is never cut. An
  // undecided column gets the first kind that holds all of its values. The column must exist.
  ColumnReader(ZarnLibRecordset& records, size_t column, FieldKind declared);

  // Reads on until the column has so many rows.
  void ReadUpTo(size_t rows);

  // Reads the rest, and gives the column up.
  Column Finish() &&;

  // Whether each value read so far is held as the server sent it: a number as that number, a text
  // as that text, a null as no value.
  bool KeptEachValue() const { return kept_each_value_; }

 private:
  FieldKind ChooseKind(FieldKind declared);
  void Append(const CompactValue& value);

  ZarnLibClientDATC& block_;
  const size_t row_count_;
  Column column_;
  bool kept_each_value_ = true;
};

}  // namespace quorvanta
