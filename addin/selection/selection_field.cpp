#include "addin/selection/selection_field.h"

#include <utility>

#include "addin/selection/row_pairing.h"
#include "foundation/system/immortal.h"
#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

Cell KeyAs(FieldKind kind, std::string_view key) {
  if (kind == FieldKind::Integers) return static_cast<double>(LeadingInt64(key));
  if (kind == FieldKind::Doubles) return LeadingDouble(key);
  return key;
}

}  // namespace

bool SelectionField::IsPending() const {
  const FieldState state = state_;
  return state == FieldState::NotLoaded || state == FieldState::Loading;
}

const Column& SelectionField::Values() const {
  static Immortal<Column> no_rows;
  return state_ == FieldState::Loaded ? values_ : *no_rows;
}

std::optional<size_t> SelectionField::FindRow(std::string_view key) const {
  if (state_ != FieldState::Loaded) return std::nullopt;
  return Index().Find(KeyAs(values_.Kind(), key));
}

size_t SelectionField::CountDuplicates() const {
  if (state_ != FieldState::Loaded) return 0;
  return duplicates_.Get([this] { return CountRepeatedValues(values_); });
}

// An index of the rows costs more than a look at their order, but lookups by key need it anyway.
bool SelectionField::MayRepeatValues() const {
  if (state_ != FieldState::Loaded) return false;
  return may_repeat_.Get(
      [this] { return !HoldsValuesInStrictOrder(values_) && Index().HasRepeats(); });
}

bool SelectionField::BeginLoad() {
  FieldState state = state_;
  const bool due =
      state == FieldState::NotLoaded || (state == FieldState::Failed && retry_.IsDue());
  return due && state_.compare_exchange_strong(state, FieldState::Loading);
}

void SelectionField::SetLoaded(Column values) {
  values_ = std::move(values);
  state_ = FieldState::Loaded;
}

const KeyIndex& SelectionField::Index() const {
  return index_.Get([this] { return KeyIndex(values_); });
}

void SelectionField::SetFailed() {
  retry_.Start();
  state_ = FieldState::Failed;
}

}  // namespace quorvanta
