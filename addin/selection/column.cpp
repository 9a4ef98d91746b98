/*
 * Stores one field's values in the list that the column's kind calls for, next to a flag for each
 * row that tells a missing value from a 0 or an empty text. Append adds to both for every row,
 * empty cells included, so a row number is the index in either.
 */
#include "addin/selection/column.h"

#include <limits>
#include <stdexcept>

namespace quorvanta {
namespace {

bool HasValue(const Cell& cell) { return !std::holds_alternative<std::monostate>(cell); }

template <typename Value>
Value ValueOrDefault(const Cell& cell) {
  return HasValue(cell) ? std::get<Value>(cell) : Value{};
}

}  // namespace

Column::Column(FieldKind kind, size_t rows, size_t text_bytes) : kind_(kind) {
  has_value_.reserve(rows);
  if (kind == FieldKind::Integers) integers_.reserve(rows);
  if (kind == FieldKind::Doubles) doubles_.reserve(rows);
  if (kind == FieldKind::Texts) {
    text_ends_.reserve(rows);
    text_pool_.reserve(text_bytes);
  }
}

size_t Column::MemoryBytes() const {
  return text_pool_.size() + (integers_.size() + text_ends_.size()) * sizeof(int32_t);
}

void Column::Append(const Cell& cell) {
  if (kind_ == FieldKind::Integers) {
    integers_.push_back(static_cast<int32_t>(ValueOrDefault<double>(cell)));
  } else if (kind_ == FieldKind::Doubles) {
    doubles_.push_back(ValueOrDefault<double>(cell));
  } else {
    AppendText(ValueOrDefault<std::string_view>(cell));
  }
  has_value_.push_back(HasValue(cell));
}

// A text comes back as a view into the pool, which a later Append may move.
Cell Column::At(size_t row) const {
  if (row >= RowCount() || !has_value_[row]) return {};
  if (kind_ == FieldKind::Integers) return static_cast<double>(integers_[row]);
  if (kind_ == FieldKind::Doubles) return doubles_[row];
  return TextAt(row);
}

void Column::AppendText(std::string_view text) {
  // Checked before anything is added, so a text that does not fit leaves the column as it was.
  if (text_pool_.size() + text.size() > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("a column holds more text than its offsets reach");
  }
  text_pool_.append(text);
  text_ends_.push_back(static_cast<uint32_t>(text_pool_.size()));
}

std::string_view Column::TextAt(size_t row) const {
  // Only ends are kept: after "ab", "" and "cde" they are 2, 2 and 5, so row 2 is the 3 bytes from
  // 2.
  const uint32_t start = row == 0 ? 0 : text_ends_[row - 1];
  return {text_pool_.data() + start, text_ends_[row] - start};
}

}  // namespace quorvanta
