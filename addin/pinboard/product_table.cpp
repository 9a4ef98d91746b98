#include "addin/pinboard/product_table.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace quorvanta {

bool ProductTable::BeginLoading() {
  State unloaded = State::Unloaded;
  return state_ == unloaded && state_.compare_exchange_strong(unloaded, State::Loading);
}

void ProductTable::EndLoading(std::optional<Rows> rows) {
  Waiters waiters;
  Resume resume;
  {
    const ExclusiveLock ending(lock_);
    if (rows) rows_ = std::move(*rows);
    state_ = rows ? State::Loaded : State::Failed;
    waiters = std::exchange(waiters_, {});
    resume = resume_;
  }
  if (!waiters.empty()) resume(std::move(waiters));
}

// A load may take as long as its reply keeps coming, and a sheet of volatile cells asks again at
// every calculation, so the requests that nobody waits for any more are let go as more come.
bool ProductTable::Await(std::unique_ptr<ActivePinboard>& request, const Resume& resume) {
  Waiters stale;  // Let go of after the lock.
  const ExclusiveLock waiting(lock_);
  if (state_ != State::Loading) return false;
  if (!resume_) resume_ = resume;
  if (waiters_.size() >= prune_at_) {
    const auto is_stale = [](const auto& waiter) { return waiter->Request().call.IsStale(); };
    const auto kept =
        std::stable_partition(waiters_.begin(), waiters_.end(), std::not_fn(is_stale));
    std::move(kept, waiters_.end(), std::back_inserter(stale));
    waiters_.erase(kept, waiters_.end());
    prune_at_ = std::max(kFewestWaitersToPrune, 2 * waiters_.size());
  }
  waiters_.push_back(std::move(request));
  return true;
}

ResultBlock ProductTable::Answer(int32_t product) const {
  if (fact_ == ProductFact::Description) {
    return rows_.ReadText(product, [](auto text) { return TextResult(text); });
  }
  return NumberResult(rows_.NumberOf(product));
}

}  // namespace quorvanta
