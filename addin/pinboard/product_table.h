#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "addin/pinboard/active_pinboard.h"
#include "addin/pinboard/product_rows.h"
#include "foundation/sync/slim_lock.h"

namespace quorvanta {

enum class ProductFact { Description, OnHand, Cost };

// One fact about every product of a server. It is loaded once and never changes afterwards. Any
// thread may call it.
class ProductTable {
 public:
  enum class State { Unloaded, Loading, Loaded, Failed };
  using Rows = ProductRows;

  // Takes the requests that awaited a load once it has ended, on the thread that ended it.
  using Waiters = std::vector<std::unique_ptr<ActivePinboard>>;
  using Resume = std::function<void(Waiters)>;

  explicit ProductTable(ProductFact fact) : fact_(fact) {}

  // True for one caller only, who must see to it that EndLoading follows.
  [[nodiscard]] bool BeginLoading();

  // Nothing means that the load failed. Hands on the requests that awaited it.
  void EndLoading(std::optional<Rows> rows);

  // Keeps the request until the load that is under way ends, and then hands it to `resume`, which
  // is the same for every request of a table. False, with the request left to the caller, when no
  // load is under way.
  [[nodiscard]] bool Await(std::unique_ptr<ActivePinboard>& request, const Resume& resume);

  State CurrentState() const { return state_; }

  // Of a table that is loaded. A product without a row has the empty description, or 0.
  ResultBlock Answer(int32_t product) const;

 private:
  const ProductFact fact_;
  std::atomic<State> state_ = State::Unloaded;
  Rows rows_;      // Written before the state becomes Loaded, and read only after that.
  SlimLock lock_;  // Guards the state's leaving Loading, and all below.
  Resume resume_;
  static constexpr size_t kFewestWaitersToPrune = 1024;
  Waiters waiters_;
  size_t prune_at_ = kFewestWaitersToPrune;
};

}  // namespace quorvanta
