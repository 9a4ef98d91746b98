/*
 * Finds the row that holds a key, through one of two layouts that the constructor chooses between.
 * Integer keys that lie close together index a list by their distance from the lowest key; all
 * others are hashed into slots. FileRows fills either layout, keeps the first row of each key and
 * notes repeats. Filing and Find both go through ProbeFor, so a sought key is treated just as a
 * stored one.
 */
#include "addin/selection/key_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "foundation/containers/spread.h"
#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

constexpr uint32_t kFreeSlot = std::numeric_limits<uint32_t>::max();

// No value, an empty text and NaN match nothing.
bool IsKey(const Cell& cell) {
  if (const auto* text = std::get_if<std::string_view>(&cell)) return !text->empty();
  const double* const number = std::get_if<double>(&cell);
  return number && !std::isnan(*number);
}

// Has to agree with HashOf, which lowers the case of texts: keys that match must start at the same
// slot. A number never matches a text, as variants that hold different types are unequal.
bool Matches(const Cell& a, const Cell& b) {
  const auto* const text_a = std::get_if<std::string_view>(&a);
  const auto* const text_b = std::get_if<std::string_view>(&b);
  return text_a && text_b ? EqualsNoCase(*text_a, *text_b) : a == b;
}

// Lets the high bits, in which whole numbers differ as doubles, decide the low ones too.
uint64_t Mixed(uint64_t bits) {
  constexpr int kHalf = 32;
  bits = (bits ^ bits >> kHalf) * kGoldenRatio64;
  return bits ^ bits >> kHalf;
}

uint64_t HashOf(const Cell& key) {
  if (const double* number = std::get_if<double>(&key)) {
    return Mixed(*number == 0 ? 0 : std::bit_cast<uint64_t>(*number));  // -0 equals 0.
  }
  uint64_t hash = 0;
  for (const char c : std::get<std::string_view>(key)) {
    hash = Mixed(hash + static_cast<uint8_t>(ToLower(c)));
  }
  return hash;
}

// At least a third of the slots stay free, which keeps the probes short.
size_t SlotCountFor(size_t rows) { return std::bit_ceil(rows + rows / 2 + 1); }

// The integer of the column that the number equals, if any can.
std::optional<int32_t> WholeNumberOf(double number) {
  using Limits = std::numeric_limits<int32_t>;
  // The range is checked first because casting a double that does not fit is undefined. 2.5
  // becomes 2, differs from it, and so equals no integer.
  if (!(number >= Limits::min() && number <= Limits::max())) return std::nullopt;
  const auto whole = static_cast<int32_t>(number);
  return whole == number ? std::optional(whole) : std::nullopt;
}

}  // namespace

KeyIndex::KeyIndex(const Column& column)
    : column_(column), tags_are_keys_(column.Kind() == FieldKind::Integers) {
  if (tags_are_keys_ && IndexByPlace()) return;
  // 10 rows get 16 slots, and none get 1. The count is a power of two, as the mask in SlotFor
  // requires, and a slot stays free, which ends its search.
  slots_.assign(SlotCountFor(column.RowCount()), Slot{.row = kFreeSlot, .tag = 0});
  FileRows([this](const Cell& key, const Probe& probe) -> uint32_t& {
    Slot& slot = slots_[SlotFor(key, probe)];
    // A free slot gets its tag here and its row from FileRows, through the reference returned.
    if (slot.row == kFreeSlot) slot.tag = probe.tag;
    return slot.row;
  });
}

template <typename PlaceOf>
void KeyIndex::FileRows(PlaceOf place_of) {
  bool keyless_row = false;
  for (uint32_t row = 0; row < column_.RowCount(); ++row) {
    const Cell key = column_.At(row);
    const std::optional<Probe> probe = ProbeFor(key);
    if (!probe) {
      // One row without a key is no repeat, but a second one is.
      has_repeats_ = has_repeats_ || keyless_row;
      keyless_row = true;
    } else if (uint32_t& filed = place_of(key, *probe); filed == kFreeSlot) {
      filed = row;
    } else {
      has_repeats_ = true;
    }
  }
}

bool KeyIndex::IndexByPlace() {
  // A key index is made once a table has loaded, so reading the column twice costs little.
  std::optional<int32_t> lowest, highest;
  for (size_t row = 0; row < column_.RowCount(); ++row) {
    if (const std::optional<Probe> probe = ProbeFor(column_.At(row))) {
      const auto key = std::bit_cast<int32_t>(probe->tag);
      lowest = std::min(lowest.value_or(key), key);
      highest = std::max(highest.value_or(key), key);
    }
  }
  if (!lowest) return false;
  constexpr uint64_t kPlacesForEachRow = 2;
  // Taken in 64 bits, since the distance between two keys can overflow 32. Three rows with keys
  // 10, 12 and 15 need 6 places, just within the limit; with 16 as the highest key they would be
  // hashed.
  const uint64_t places = static_cast<uint64_t>(int64_t{*highest} - *lowest) + 1;
  if (places > kPlacesForEachRow * column_.RowCount()) return false;

  lowest_key_ = *lowest;
  rows_by_place_.assign(places, kFreeSlot);
  FileRows([this](const Cell&, const Probe& probe) -> uint32_t& {
    return rows_by_place_[int64_t{std::bit_cast<int32_t>(probe.tag)} - lowest_key_];
  });

  // Kept apart from the list, which may be dropped below while RowAtPlaceOf still needs its
  // length.
  places_ = rows_by_place_.size();
  first_row_ = rows_by_place_.front();
  const auto follows = [this, place = uint64_t{0}](uint32_t row) mutable {
    return row == first_row_ + place++;
  };
  // When keys rise by one from row to row, the row follows from the place alone. Keys 5, 6 and 7
  // in rows 1 to 3 need only the first row, 1. A gap or another order keeps the list.
  if (std::ranges::all_of(rows_by_place_, follows)) rows_by_place_ = {};
  return true;
}

uint32_t KeyIndex::RowAtPlaceOf(int32_t key) const {
  // A key below the lowest wraps round to a huge place, so one comparison turns away keys on
  // either side.
  const uint64_t place = static_cast<uint64_t>(int64_t{key} - lowest_key_);
  if (place >= places_) return kFreeSlot;
  return rows_by_place_.empty() ? first_row_ + static_cast<uint32_t>(place) : rows_by_place_[place];
}

std::optional<size_t> KeyIndex::Find(const Cell& key) const {
  const std::optional<Probe> probe = ProbeFor(key);
  if (!probe) return std::nullopt;
  const uint32_t row = places_ == 0 ? slots_[SlotFor(key, *probe)].row
                                    : RowAtPlaceOf(std::bit_cast<int32_t>(probe->tag));
  return row == kFreeSlot ? std::nullopt : std::optional<size_t>(row);
}

std::optional<KeyIndex::Probe> KeyIndex::ProbeFor(const Cell& key) const {
  // Must come before HashOf, whose std::get would throw for a cell without a value.
  if (!IsKey(key)) return std::nullopt;
  constexpr int kHighHalf = 32;  // No table has so many slots that these bits choose one.
  const uint64_t hash = HashOf(key);
  if (!tags_are_keys_) return Probe{.hash = hash, .tag = static_cast<uint32_t>(hash >> kHighHalf)};

  const double* const number = std::get_if<double>(&key);
  const std::optional<int32_t> whole = number ? WholeNumberOf(*number) : std::nullopt;
  // A text or a fraction equals nothing in a column of integers, so it is not looked up at all.
  if (!whole) return std::nullopt;
  return Probe{.hash = hash, .tag = std::bit_cast<uint32_t>(*whole)};
}

size_t KeyIndex::SlotFor(const Cell& key, const Probe& probe) const {
  const size_t mask = slots_.size() - 1;
  // Gives the key's slot, or the free one where it would be filed. The mask leads from the last
  // slot back to the first.
  for (size_t place = probe.hash & mask;; place = (place + 1) & mask) {
    const Slot& slot = slots_[place];
    if (slot.row == kFreeSlot) return place;
    // Comparing tags first spares most reads of the column. Hashed tags can be equal for different
    // keys, so the cells decide; a tag that is the key itself needs no more.
    if (slot.tag == probe.tag && (tags_are_keys_ || Matches(column_.At(slot.row), key))) {
      return place;
    }
  }
}

}  // namespace quorvanta
