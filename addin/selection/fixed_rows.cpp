/*
 * Makes a table of 2 to 9 rows once, and then serves it as single texts or as a block.
 */
#include "addin/selection/fixed_rows.h"

#include <algorithm>

#include "addin/excel/results.h"
#include "addin/selection/row_number.h"
#include "foundation/system/clock.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

// The constructor writes to the first two rows by number, so there must never be fewer. A tick
// count of 1003 leaves 3 and gives 5 rows.
size_t SomeRowCount() {
  constexpr size_t kFewest = 2;
  constexpr size_t kChoices = 8;
  return kFewest + GetTickCount64() % kChoices;
}

}  // namespace

FixedRows::FixedRows(const void* selection) : rows_(SomeRowCount()) {
  const std::string address = PointerText(selection);
  for (size_t row = 0; row < rows_.size(); ++row) {
    for (size_t cell = 0; cell < kCellsPerRow; ++cell) {
      rows_[row][cell] = StringPrintf("%s Row %zu Col %zu", address.c_str(), row + 1, cell + 1);
    }
  }
  // The last cell keeps its text with the address.
  rows_[0] = {"Kib", "14", rows_[0].back()};
  rows_[1] = {"Marla", "17", rows_[1].back()};
}

ResultBlock FixedRows::Value(std::string_view index) const {
  const std::optional<size_t> row = RowOfNumber(index);
  return row && *row < rows_.size() ? TextResult(rows_[*row].front()) : NullResult();
}

// Rows are cut to those there are, but columns are not: elements past the third column are left as
// ArrayResult made them.
ResultBlock FixedRows::Block(int32_t rows, size_t columns) const {
  rows = std::min(rows, static_cast<int32_t>(rows_.size()));
  ResultBlock block = ArrayResult(rows, static_cast<int32_t>(columns));
  const std::span<XLOPER12> elements = ElementsOf(*block);
  for (size_t i = 0; i < elements.size(); ++i) {
    // Elements run row by row: with 4 columns, element 6 is cell 2 of row 1.
    const size_t cell = i % columns;
    if (cell < kCellsPerRow) XlOper_SetStringN(elements[i], rows_[i / columns][cell]);
  }
  return block;
}

}  // namespace quorvanta
