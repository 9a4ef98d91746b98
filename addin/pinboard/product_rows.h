#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addin/pinboard/cached_value.h"

namespace quorvanta {

// One fact about each product, by product id, as a table answers it: a product without a row has
// the empty text, or 0. A sheet asks about products in no order, in tables of millions, so each
// product has a word of its own, which holds its number or where its text lies among the texts:
// a look-up reads that word and the text. Ids mostly run from 1 without many gaps, and then the id
// says where the word is; other ids are hashed, into twice as many slots as there are products.
// Made by one thread: the rows are added, and then the table is sealed. Once sealed, it never
// changes and any thread may read it.
class ProductRows {
 public:
  void Reserve(size_t count) { added_.reserve(count); }

  // A product's first fact is its fact. A text is kept only as far as a cell can hold it.
  void Add(int32_t product, const CachedValue& fact);

  // Lays the words out for the rows that were added.
  void Seal();

  // Each reads the fact as its kind.
  double NumberOf(int32_t product) const;
  std::wstring_view TextOf(int32_t product) const;

  size_t size() const { return count_; }

 private:
  // A number's bits, or where a text starts and how long it is. 0 is no fact.
  using Word = uint64_t;

  struct Row {
    int32_t product = 0;
    bool taken = false;  // Of a slot.
    Word fact = 0;
  };

  Word WordOf(int32_t product) const;

  // Where the product's slot is, or should be.
  size_t SlotOf(int32_t product) const;

  std::vector<Row> added_;  // Until sealed, in the order of the rows.
  bool by_id_ = true;
  int32_t lowest_ = 0;       // Of the ids, by id: the product of the first word.
  std::vector<Word> words_;  // By id.
  std::vector<Row> slots_;   // Hashed, a power of two of them.
  int hash_bits_ = 0;        // Of the slots' places.
  size_t count_ = 0;
  std::wstring texts_;
};

}  // namespace quorvanta
