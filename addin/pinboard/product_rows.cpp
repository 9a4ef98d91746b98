/*
 * Stores a number or a text for each product id in 64-bit words. Add collects the rows; Seal then
 * arranges them once, as an array indexed by id when the ids lie close together, else as a hash
 * table. An array that holds only texts is repacked into small cells. Lookups follow the
 * arrangement that Seal chose.
 */
#include "addin/pinboard/product_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "addin/excel/xloper.h"
#include "foundation/containers/spread.h"

namespace quorvanta {
namespace {

// A table by id may have as many empty words for every product as a hashed one has slots.
constexpr uint64_t kSlotsPerProduct = 2;

// The low 16 bits hold the length and the rest the start: a text of 5 units at 3 has the word 3 *
// 65536 + 5 = 196613. A longer length would spill into the start.
constexpr int kLengthBits = 16;
static_assert(kMaxExcelTextLength < uint64_t{1} << kLengthBits);

// The word of a text that starts so far into the texts.
uint64_t WordOfText(size_t start, std::wstring_view text) {
  return uint64_t{start} << kLengthBits | text.size();
}

bool FitsInAByte(wchar_t unit) { return unit <= 0xFF; }

}  // namespace

void ProductRows::Add(int32_t product, const CachedValue& fact) {
  Row& row = added_.emplace_back(Row{.product = product, .taken = true});
  if (const double* const number = std::get_if<double>(&fact)) {
    row.fact = std::bit_cast<Word>(*number);
    all_texts_ = false;
  } else {
    const std::wstring_view text =
        std::wstring_view(std::get<std::wstring>(fact)).substr(0, kMaxExcelTextLength);
    // Made before the text is appended, while the size of texts_ is still where it will start.
    row.fact = WordOfText(texts_.size(), text);
    texts_ += text;
  }
}

void ProductRows::Seal() {
  const std::vector<Row> added = std::exchange(added_, {});
  texts_.shrink_to_fit();
  if (added.empty()) return;

  const auto [lowest, highest] = std::ranges::minmax(added, {}, &Row::product);
  // Widened first, since the distance between two 32-bit ids can overflow 32 bits. Ids 10 to 17
  // span 8, so four rows are enough for a table by id.
  const uint64_t span = static_cast<uint64_t>(int64_t{highest.product} - lowest.product) + 1;
  by_id_ = span <= kSlotsPerProduct * added.size();
  lowest_ = lowest.product;

  if (by_id_) {
    words_.assign(span, 0);
    // A word of 0 may be a real fact, so it cannot mark a free place. The first row of a product
    // wins, and count_ leaves out repeats.
    std::vector<bool> seen(span);
    for (const Row& row : added) {
      const size_t place = PlaceById(row.product);
      if (seen[place]) continue;
      seen[place] = true;
      words_[place] = row.fact;
      ++count_;
    }
    if (all_texts_) MakeTextCells();
  } else {
    // A power of two, so that a mask can wrap the search, and at least twice the rows, so that a
    // free slot always ends it. Five rows get 16 slots and 4 hash bits.
    slots_.assign(std::bit_ceil(kSlotsPerProduct * added.size()), Row());
    hash_bits_ = std::bit_width(uint64_t{slots_.size() - 1});
    for (const Row& row : added) {
      Row& slot = slots_[SlotOf(row.product)];
      if (slot.taken) continue;
      slot = row;
      ++count_;
    }
  }
}

double ProductRows::NumberOf(int32_t product) const {
  return std::bit_cast<double>(WordOf(product));
}

// Short texts whose units fit in a byte move into their cells; the others are gathered in a new,
// smaller string. TextAt still reads the old texts_, which is therefore replaced only after the
// loop.
void ProductRows::MakeTextCells() {
  const std::vector<Word> words = std::exchange(words_, {});
  std::wstring longer_texts;
  cells_.resize(words.size());
  for (size_t place = 0; place < words.size(); ++place) {
    const std::wstring_view text = TextAt(words[place]);
    TextCell& cell = cells_[place];
    if (text.size() <= kInlineBytes && std::ranges::all_of(text, FitsInAByte)) {
      cell.length = static_cast<uint8_t>(text.size());
      std::ranges::transform(text, cell.bytes, [](wchar_t c) { return static_cast<char>(c); });
    } else {
      const Word word = WordOfText(longer_texts.size(), text);
      longer_texts += text;
      cell.length = TextCell::kElsewhere;
      // Copied bytewise, as a Word kept among the cell's bytes need not be aligned.
      std::memcpy(cell.bytes, &word, sizeof word);
    }
  }
  texts_ = std::move(longer_texts);
  texts_.shrink_to_fit();
}

// The view points into texts_ and holds only until that changes. Word 0 gives an empty text.
std::wstring_view ProductRows::TextAt(Word word) const {
  constexpr Word kLengthMask = (Word{1} << kLengthBits) - 1;
  return std::wstring_view(texts_).substr(word >> kLengthBits, word & kLengthMask);
}

ProductRows::Word ProductRows::WordOf(int32_t product) const {
  if (!by_id_) return slots_.empty() ? 0 : slots_[SlotOf(product)].fact;
  const size_t place = PlaceById(product);
  return place < words_.size() ? words_[place] : 0;
}

// Gives the product's slot or the free one where its search ends, which Seal fills and WordOf
// reads. There must be slots: with none, `last` would wrap round.
size_t ProductRows::SlotOf(int32_t product) const {
  const size_t last = slots_.size() - 1;
  // Ids often come one after another, and are spread over the whole table.
  size_t place = PlaceAmong(static_cast<uint32_t>(product), hash_bits_);
  while (slots_[place].taken && slots_[place].product != product) place = (place + 1) & last;
  return place;
}

}  // namespace quorvanta
