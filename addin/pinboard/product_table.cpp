#include "addin/pinboard/product_table.h"

namespace quorvanta {

bool ProductTable::BeginLoading() {
  State unloaded = State::Unloaded;
  return state_ == unloaded && state_.compare_exchange_strong(unloaded, State::Loading);
}

void ProductTable::EndLoading(std::optional<Rows> rows) {
  const ExclusiveLock ending(lock_);
  if (rows) rows_ = std::move(*rows);
  state_ = rows ? State::Loaded : State::Failed;
  ended_.WakeAll();
}

void ProductTable::WaitWhileLoading(Milliseconds limit) {
  const auto has_ended = [this] { return state_ != State::Loading; };
  if (has_ended()) return;
  const ExclusiveLock waiting(lock_);
  ended_.WaitFor(waiting, limit, has_ended);
}

ResultBlock ProductTable::Answer(int32_t product) const {
  if (fact_ == ProductFact::Description) {
    return rows_.ReadText(product, [](auto text) { return TextResult(text); });
  }
  return NumberResult(rows_.NumberOf(product));
}

}  // namespace quorvanta
