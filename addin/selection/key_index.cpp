#include "addin/selection/key_index.h"

#include <bit>
#include <cmath>
#include <limits>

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

bool Matches(const Cell& a, const Cell& b) {
  const auto* const text_a = std::get_if<std::string_view>(&a);
  const auto* const text_b = std::get_if<std::string_view>(&b);
  return text_a && text_b ? EqualsNoCase(*text_a, *text_b) : a == b;
}

// Lets the high bits, in which whole numbers differ as doubles, decide the low ones too.
uint64_t Mixed(uint64_t bits) {
  constexpr uint64_t kGoldenRatio = 0x9E37'79B9'7F4A'7C15;
  constexpr int kHalf = 32;
  bits = (bits ^ bits >> kHalf) * kGoldenRatio;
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

}  // namespace

KeyIndex::KeyIndex(const Column& column)
    : column_(column), slots_(SlotCountFor(column.RowCount()), kFreeSlot) {
  bool keyless_row = false;
  for (uint32_t row = 0; row < column.RowCount(); ++row) {
    const Cell key = column.At(row);
    if (!IsKey(key)) {
      has_repeats_ = has_repeats_ || keyless_row;
      keyless_row = true;
    } else if (uint32_t& slot = slots_[SlotFor(key)]; slot == kFreeSlot) {
      slot = row;
    } else {
      has_repeats_ = true;
    }
  }
}

std::optional<size_t> KeyIndex::Find(const Cell& key) const {
  if (!IsKey(key)) return std::nullopt;
  const uint32_t row = slots_[SlotFor(key)];
  return row == kFreeSlot ? std::nullopt : std::optional<size_t>(row);
}

size_t KeyIndex::SlotFor(const Cell& key) const {
  const size_t mask = slots_.size() - 1;
  size_t slot = HashOf(key) & mask;
  while (slots_[slot] != kFreeSlot && !Matches(column_.At(slots_[slot]), key)) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

}  // namespace quorvanta
