#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addin/excel/result_pools.h"

namespace quorvanta {

// The few rows of the selection "test", with which formulas can be tried without fetching anything.
// They never change, so any thread may read them.
class FixedRows {
 public:
  // Most cells name the selection by its address.
  explicit FixedRows(const void* selection);

  // The first cell of the row that `index` numbers.
  ResultBlock Value(std::string_view index) const;

  ResultBlock Block(int32_t rows, size_t columns) const;

 private:
  static constexpr size_t kCellsPerRow = 3;

  std::vector<std::array<std::string, kCellsPerRow>> rows_;
};

}  // namespace quorvanta
