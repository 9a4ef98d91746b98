#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvanta {

// How a column keeps its values. Each kind can hold all that the kinds before it can.
enum class FieldKind { Undecided, Integers, Doubles, Texts };

// What one row of a column holds: no value, a number, or a text that lies in the column.
using Cell = std::variant<std::monostate, double, std::string_view>;

// The values of one field in flat lists, so that a row costs no allocation of its own. One thread
// fills it; after that any number may read it.
class Column {
 public:
  Column() = default;

  // Makes room for so many rows and, in a column of texts, for so many bytes.
  Column(FieldKind kind, size_t rows, size_t text_bytes);

  FieldKind Kind() const { return kind_; }
  size_t RowCount() const { return has_value_.size(); }
  size_t TextBytes() const { return text_pool_.size(); }

  // What "memory.bytes" reports: the texts and the list of integers or offsets, but no doubles.
  size_t MemoryBytes() const;

  // The cell is empty, or holds a value that fits the column's kind.
  void Append(const Cell& cell);

  // No value beyond the last row.
  Cell At(size_t row) const;

 private:
  void AppendText(std::string_view text);
  std::string_view TextAt(size_t row) const;

  FieldKind kind_ = FieldKind::Undecided;
  std::vector<bool> has_value_;
  std::vector<int32_t> integers_;
  std::vector<double> doubles_;
  std::vector<uint32_t> text_ends_;  // Offsets into the pool.
  std::string text_pool_;
};

}  // namespace quorvanta
