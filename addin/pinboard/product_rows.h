#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addin/pinboard/cached_value.h"

namespace quorvanta {

// One fact about each product, by product id. A sheet asks about products in no order, in tables
// of millions, so a look-up touches one slot, which holds the product's number or where its text
// starts among the texts. Ids mostly run from 1 without many gaps, and then the id itself says
// where the slot is; other ids are hashed, into twice as many slots as there are products.
// Made by one thread: the rows are added, and then the table is sealed. Once sealed, it never
// changes and any thread may read it.
class ProductRows {
 public:
  void Reserve(size_t count) { added_.reserve(count); }

  // A product's first fact is its fact.
  void Add(int32_t product, const CachedValue& fact);

  // Lays the slots out for the rows that were added.
  void Seal();

  // Nothing when the product has no row, or its fact is of the other kind.
  std::optional<double> NumberOf(int32_t product) const;
  std::optional<std::wstring_view> TextOf(int32_t product) const;

  size_t size() const { return count_; }

 private:
  static constexpr uint32_t kFree = std::numeric_limits<uint32_t>::max();
  static constexpr uint32_t kNumber = kFree - 1;

  struct Slot {
    int32_t product = 0;
    uint32_t text_length = kFree;  // Or kNumber.
    uint64_t fact = 0;             // The number's bits, or where the text starts.
  };

  // Null when the product has none.
  const Slot* SlotOf(int32_t product) const;

  // Where the product's slot is, or should be. The second may be past the slots.
  size_t HashedPlaceOf(int32_t product) const;
  size_t PlaceById(int32_t product) const;

  std::vector<Slot> added_;  // Until sealed, in the order of the rows.
  std::vector<Slot> slots_;
  bool by_id_ = true;   // Else hashed, into a power of two of slots.
  int32_t lowest_ = 0;  // Of the products, by id: the product of the first slot.
  int hash_shift_ = 0;
  size_t count_ = 0;
  std::wstring texts_;
};

}  // namespace quorvanta
