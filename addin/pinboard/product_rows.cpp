#include "addin/pinboard/product_rows.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace quorvanta {
namespace {

// Ids often come one after another, and multiplying spreads them over the whole table.
constexpr uint64_t kGoldenRatio = 0x9E37'79B9'7F4A'7C15;

// A table by id may have as many empty slots for every product as a hashed one.
constexpr uint64_t kSlotsPerProduct = 2;

}  // namespace

void ProductRows::Add(int32_t product, const CachedValue& fact) {
  Slot& row = added_.emplace_back(Slot{.product = product});
  if (const double* const number = std::get_if<double>(&fact)) {
    row.text_length = kNumber;
    row.fact = std::bit_cast<uint64_t>(*number);
  } else {
    const std::wstring& text = std::get<std::wstring>(fact);
    row.text_length = static_cast<uint32_t>(text.size());
    row.fact = texts_.size();
    texts_ += text;
  }
}

void ProductRows::Seal() {
  const std::vector<Slot> added = std::exchange(added_, {});
  texts_.shrink_to_fit();
  if (added.empty()) return;

  const auto [lowest, highest] = std::ranges::minmax(added, {}, &Slot::product);
  const uint64_t span = static_cast<uint64_t>(int64_t{highest.product} - lowest.product) + 1;
  by_id_ = span <= kSlotsPerProduct * added.size();
  lowest_ = lowest.product;
  const size_t slot_count = by_id_ ? span : std::bit_ceil(kSlotsPerProduct * added.size());
  hash_shift_ = std::countl_zero(uint64_t{slot_count - 1});
  slots_.assign(slot_count, Slot());

  for (const Slot& row : added) {
    Slot& slot = slots_[by_id_ ? PlaceById(row.product) : HashedPlaceOf(row.product)];
    if (slot.text_length != kFree) continue;
    slot = row;
    ++count_;
  }
}

std::optional<double> ProductRows::NumberOf(int32_t product) const {
  const Slot* const slot = SlotOf(product);
  if (!slot || slot->text_length != kNumber) return std::nullopt;
  return std::bit_cast<double>(slot->fact);
}

std::optional<std::wstring_view> ProductRows::TextOf(int32_t product) const {
  const Slot* const slot = SlotOf(product);
  if (!slot || slot->text_length == kNumber) return std::nullopt;
  return std::wstring_view(texts_).substr(slot->fact, slot->text_length);
}

const ProductRows::Slot* ProductRows::SlotOf(int32_t product) const {
  const size_t place = by_id_ ? PlaceById(product) : HashedPlaceOf(product);
  if (place >= slots_.size() || slots_[place].text_length == kFree) return nullptr;
  return &slots_[place];
}

size_t ProductRows::HashedPlaceOf(int32_t product) const {
  const size_t last = slots_.size() - 1;
  size_t place = (static_cast<uint32_t>(product) * kGoldenRatio) >> hash_shift_;
  while (slots_[place].text_length != kFree && slots_[place].product != product) {
    place = (place + 1) & last;
  }
  return place;
}

// An id below the lowest wraps round to far past the slots.
size_t ProductRows::PlaceById(int32_t product) const {
  return static_cast<uint32_t>(product) - static_cast<uint32_t>(lowest_);
}

}  // namespace quorvanta
