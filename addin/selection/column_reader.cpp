/*
 * Converts one column of a record set in up to two passes. The constructor settles the kind,
 * reading the values first where the declared kind may not hold them, and ReadUpTo then appends
 * the rows in order, in as many steps as the caller likes. Append fits each value to the kind and
 * notes whether it was changed on the way.
 */
#include "addin/selection/column_reader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "protocol/packet/field_values.h"

namespace quorvanta {
namespace {

bool IsInteger(const CompactValue& value) {
  return value.kind == CompactKind::Int32 || value.kind == CompactKind::Int64;
}

ZarnLibValue Tagged(const CompactValue& value) {
  ZarnLibValue tagged;
  AssignCompactValue(value, tagged);
  return tagged;
}

int64_t IntegerOf(const CompactValue& value) {
  return IsInteger(value) ? value.integer : Tagged(value).AsInt64();
}

// Doubles hold every integer up to 2^53. So 3000000000, too large for 32 bits, asks for Doubles,
// while 9007199254740993 would be rounded and asks for Texts.
FieldKind KindToHold(int64_t integer) {
  constexpr int64_t kLargestExactDouble = int64_t{1} << std::numeric_limits<double>::digits;
  if (std::in_range<int32_t>(integer)) return FieldKind::Integers;
  const bool exact = integer >= -kLargestExactDouble && integer <= kLargestExactDouble;
  return exact ? FieldKind::Doubles : FieldKind::Texts;
}

FieldKind KindToHold(const CompactValue& value) {
  switch (value.kind) {
    case CompactKind::None:
    case CompactKind::Null:
      return FieldKind::Undecided;
    case CompactKind::Int32:
    case CompactKind::Int64:
      return KindToHold(value.integer);
    case CompactKind::Money:
    case CompactKind::Double:
      return FieldKind::Doubles;
    case CompactKind::Date:
    case CompactKind::Text:
      break;
  }
  return FieldKind::Texts;
}

}  // namespace

// ChooseKind reads the block and the row count, so both members must stay declared ahead of
// column_.
ColumnReader::ColumnReader(ZarnLibRecordset& records, size_t column, FieldKind declared)
    : block_(*records.GetBlock(static_cast<int>(column))),
      row_count_(records.RowCount()),
      // The block's length in bytes, which is little more than that of its texts.
      column_(ChooseKind(declared), row_count_, block_.MostRows()) {}

void ColumnReader::ReadUpTo(size_t rows) {
  for (size_t row = column_.RowCount(); row < rows; ++row) {
    const CompactValue value = block_.GetCell(row);
    if (value.kind == CompactKind::None && !block_.HasRow(row)) {
      column_.Append({});  // The block ends early, and a 0 or an empty text would pass for data.
    } else {
      Append(value);
    }
  }
}

Column ColumnReader::Finish() && {
  ReadUpTo(row_count_);
  return std::move(column_);
}

FieldKind ColumnReader::ChooseKind(FieldKind declared) {
  if (declared > FieldKind::Integers) return declared;

  FieldKind kind = declared;
  for (size_t row = 0; row < row_count_ && kind != FieldKind::Texts; ++row) {
    const CompactValue value = block_.GetCell(row);
    // Kinds are ordered by what they hold, so the maximum only widens: 5 and then 2.5 give
    // Doubles. In a declared integer column each value is judged as an integer, so a fraction does
    // not widen it.
    kind = std::max(
        kind, declared == FieldKind::Integers ? KindToHold(IntegerOf(value)) : KindToHold(value));
  }
  // With no rows, or nothing but nulls, no value has decided the kind.
  return kind == FieldKind::Undecided ? FieldKind::Texts : kind;
}

void ColumnReader::Append(const CompactValue& value) {
  if (column_.Kind() == FieldKind::Texts) {
    kept_each_value_ = kept_each_value_ && value.kind == CompactKind::Text;
    if (value.kind == CompactKind::Text) {
      column_.Append(value.text);
    } else {
      // The temporary string lives until the statement ends, by which time the column has copied
      // its text.
      column_.Append(RString(Tagged(value)).View());
    }
  } else if (value.kind == CompactKind::None) {
    column_.Append({});
  } else if (column_.Kind() == FieldKind::Integers) {
    kept_each_value_ = kept_each_value_ && IsInteger(value);
    // ChooseKind has seen that each integer fits in 32 bits, so the way through a double and back
    // loses nothing.
    column_.Append(static_cast<double>(IntegerOf(value)));
  } else {
    const bool exact = value.kind == CompactKind::Double ||
                       (IsInteger(value) && KindToHold(value.integer) != FieldKind::Texts);
    kept_each_value_ = kept_each_value_ && exact;
    column_.Append(Tagged(value).AsDouble());
  }
}

}  // namespace quorvanta
