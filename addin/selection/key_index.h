#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "addin/selection/column.h"

namespace quorvanta {

// Finds the first row of a column that holds a value, in constant time. Texts match in any case.
// It keeps only row numbers, so the column must outlive it. Any thread may read it.
class KeyIndex {
 public:
  explicit KeyIndex(const Column& column);

  std::optional<size_t> Find(const Cell& key) const;

  // Whether two rows hold keys that match, or neither holds a key.
  bool HasRepeats() const { return has_repeats_; }

 private:
  // The slot that holds the key's row, or the free one where it belongs.
  size_t SlotFor(const Cell& key) const;

  const Column& column_;
  std::vector<uint32_t> slots_;  // A hash table with linear probing. Its size is a power of two.
  bool has_repeats_ = false;
};

}  // namespace quorvanta
