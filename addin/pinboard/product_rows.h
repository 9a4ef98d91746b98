#pragma once

#include <cstdint>
#include <cstring>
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
// In a table of texts by id, a short text whose every character fits in a byte lies in a cell of
// its own in place of the word, so that a look-up reads one line of memory.
// Made by one thread: the rows are added, and then the table is sealed. Once sealed, it never
// changes and any thread may read it.
class ProductRows {
 public:
  void Reserve(size_t count) { added_.reserve(count); }

  // A product's first fact is its fact. A text is kept only as far as a cell can hold it.
  void Add(int32_t product, const CachedValue& fact);

  // Lays the words out for the rows that were added.
  void Seal();

  // Each reads the fact as its kind. A text is given to `read` as bytes, each a character of the
  // same value, or as UTF-16: `read` takes a std::string_view and a std::wstring_view.
  double NumberOf(int32_t product) const;
  template <typename Read>
  decltype(auto) ReadText(int32_t product, Read read) const;

  size_t size() const { return count_; }

 private:
  // A number's bits, or where a text starts and how long it is. 0 is no fact.
  using Word = uint64_t;

  struct Row {
    int32_t product = 0;
    bool taken = false;  // Of a slot.
    Word fact = 0;
  };

  // A text of up to kInlineBytes characters below 256, or where a text lies among the texts.
  struct alignas(32) TextCell {
    static constexpr uint8_t kElsewhere = 0xFF;
    uint8_t length = 0;  // Of the bytes, or kElsewhere, when the bytes hold a word.
    char bytes[31] = {};
  };
  static constexpr size_t kInlineBytes = sizeof(TextCell::bytes);

  Word WordOf(int32_t product) const;
  std::wstring_view TextAt(Word word) const;

  // The place of the product's word or cell by id, which lies beyond them when it has none.
  size_t PlaceById(int32_t product) const {
    // An id below the lowest wraps round to far past the words.
    return static_cast<uint32_t>(product) - static_cast<uint32_t>(lowest_);
  }

  // Where the product's slot is, or should be.
  size_t SlotOf(int32_t product) const;

  // Moves the texts by id into cells: a short one in its cell, a longer one among fewer texts.
  void MakeTextCells();

  std::vector<Row> added_;  // Until sealed, in the order of the rows.
  bool all_texts_ = true;   // Of the rows added.
  bool by_id_ = true;
  int32_t lowest_ = 0;           // Of the ids, by id: the product of the first word.
  std::vector<Word> words_;      // By id.
  std::vector<TextCell> cells_;  // By id, in place of the words, in a table of texts.
  std::vector<Row> slots_;       // Hashed, a power of two of them.
  int hash_bits_ = 0;            // Of the slots' places.
  size_t count_ = 0;
  std::wstring texts_;
};

template <typename Read>
decltype(auto) ProductRows::ReadText(int32_t product, Read read) const {
  if (cells_.empty()) return read(TextAt(WordOf(product)));
  const size_t place = PlaceById(product);
  if (place >= cells_.size()) return read(std::string_view());
  const TextCell& cell = cells_[place];
  if (cell.length != TextCell::kElsewhere) return read(std::string_view(cell.bytes, cell.length));
  Word word;
  std::memcpy(&word, cell.bytes, sizeof word);
  return read(TextAt(word));
}

}  // namespace quorvanta
