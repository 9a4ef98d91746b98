#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "addin/selection/column.h"

namespace quorvanta {

// Finds the first row of a column that holds a value, in constant time. Texts match in any case.
// It keeps only row numbers and tags, so the column must outlive it. Any thread may read it.
class KeyIndex {
 public:
  explicit KeyIndex(const Column& column);

  std::optional<size_t> Find(const Cell& key) const;

  // Whether two rows hold keys that match, or neither holds a key.
  bool HasRepeats() const { return has_repeats_; }

 private:
  // A row and a tag of its key. A table of a million rows lies far outside the processor's caches,
  // so a look-up costs what it reads of memory: in a column of integers the tag is the key itself,
  // and a probe reads no row of the column; else it is bits of the key's hash that choose no slot,
  // and a probe reads a row only where they agree.
  struct Slot {
    uint32_t row;
    uint32_t tag;
  };

  // What a key is looked for by. Nothing for a key that no row of the column can match.
  struct Probe {
    uint64_t hash;
    uint32_t tag;
  };
  std::optional<Probe> ProbeFor(const Cell& key) const;

  // The slot that holds the key's row, or the free one where it belongs.
  size_t SlotFor(const Cell& key, const Probe& probe) const;

  // Files each row under its key, at the place that `place_of(key, probe)` gives, which holds
  // no row until one is filed there: a key's first row is the one found. Notes repeats.
  template <typename PlaceOf>
  void FileRows(PlaceOf place_of);

  // Integer keys that lie close together, as ids mostly do, are indexed by their place from the
  // lowest: a quarter of the memory of a hash table's slots, and no probing. False for other keys,
  // which are left to the hash table.
  // When the keys run one by one with the rows, as a table in the order of its ids does, a key's
  // place tells its row, and the list of rows is let go.
  bool IndexByPlace();
  uint32_t RowAtPlaceOf(int32_t key) const;

  const Column& column_;
  const bool tags_are_keys_;
  std::vector<Slot> slots_;  // A hash table with linear probing. Its size is a power of two.
  int32_t lowest_key_ = 0;
  std::vector<uint32_t> rows_by_place_;  // When not empty, in place of the slots.
  size_t places_ = 0;                    // By place, with or without the list of rows.
  uint32_t first_row_ = 0;               // The row of the lowest key, when the rows follow it.
  bool has_repeats_ = false;
};

}  // namespace quorvanta
