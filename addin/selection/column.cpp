#include "addin/selection/column.h"

#include <algorithm>
#include <limits>
#include <ranges>
#include <stdexcept>

namespace quorvanta {
namespace {

bool HasValue(const Cell& cell) { return !std::holds_alternative<std::monostate>(cell); }

template <typename Value>
Value ValueOrDefault(const Cell& cell) {
  return HasValue(cell) ? std::get<Value>(cell) : Value{};
}

// The rows that hold a value, ordered by it. Rows with equal values keep their order.
std::vector<uint32_t> RowsByValue(const Column& column) {
  std::vector<uint32_t> rows;
  rows.reserve(column.RowCount());
  for (uint32_t row = 0; row < column.RowCount(); ++row) {
    // NaN equals nothing and has no place in an order.
    if (const Cell cell = column.At(row); HasValue(cell) && cell == cell) rows.push_back(row);
  }
  const auto value_of = [&](uint32_t row) { return column.At(row); };
  if (!std::ranges::is_sorted(rows, {}, value_of)) std::ranges::stable_sort(rows, {}, value_of);
  return rows;
}

bool HoldSameValues(const Column& a, const Column& b) {
  const auto same = [&](size_t row) { return a.At(row) == b.At(row); };
  return a.RowCount() == b.RowCount() &&
         std::ranges::all_of(std::views::iota(size_t{0}, a.RowCount()), same);
}

// For each row of `wanted`, its partner in `offered`, or a row beyond the last.
std::vector<uint32_t> PairRows(const Column& wanted, const Column& offered) {
  std::vector<uint32_t> partners(wanted.RowCount(), std::numeric_limits<uint32_t>::max());
  const std::vector<uint32_t> offers = RowsByValue(offered);
  auto offer = offers.begin();
  for (const uint32_t row : RowsByValue(wanted)) {
    const Cell key = wanted.At(row);
    while (offer != offers.end() && offered.At(*offer) < key) ++offer;
    if (offer != offers.end() && offered.At(*offer) == key) partners[row] = *offer++;
  }
  return partners;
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

Cell Column::At(size_t row) const {
  if (row >= RowCount() || !has_value_[row]) return {};
  if (kind_ == FieldKind::Integers) return static_cast<double>(integers_[row]);
  if (kind_ == FieldKind::Doubles) return doubles_[row];
  return TextAt(row);
}

void Column::AppendText(std::string_view text) {
  if (text_pool_.size() + text.size() > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("a column holds more text than its offsets reach");
  }
  text_pool_.append(text);
  text_ends_.push_back(static_cast<uint32_t>(text_pool_.size()));
}

std::string_view Column::TextAt(size_t row) const {
  const uint32_t start = row == 0 ? 0 : text_ends_[row - 1];
  return {text_pool_.data() + start, text_ends_[row] - start};
}

size_t CountRepeatedValues(const Column& column) {
  size_t repeated = 0;
  size_t occurrences = 0;
  Cell previous;
  for (const uint32_t row : RowsByValue(column)) {
    const Cell cell = column.At(row);
    occurrences = cell == previous ? occurrences + 1 : 1;
    if (occurrences == 2) ++repeated;
    previous = cell;
  }
  return repeated;
}

Column PlaceByKey(Column values, const Column& keys, const Column& wanted_keys) {
  // The usual case: the table has not changed between the two queries.
  if (HoldSameValues(keys, wanted_keys)) return values;

  Column placed(values.Kind(), wanted_keys.RowCount(), values.TextBytes());
  for (const uint32_t row : PairRows(wanted_keys, keys)) placed.Append(values.At(row));
  return placed;
}

}  // namespace quorvanta
