#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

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

  explicit ProductTable(ProductFact fact) : fact_(fact) {}

  // True for one caller only, who must see to it that EndLoading follows.
  [[nodiscard]] bool BeginLoading();

  // Nothing means that the load failed.
  void EndLoading(std::optional<Rows> rows);

  // Waits at most `limit` for a load that is under way to end.
  void WaitWhileLoading(Milliseconds limit);

  State CurrentState() const { return state_; }

  // Of a table that is loaded. A product without a row has the empty description, or 0.
  ResultBlock Answer(int32_t product) const;

 private:
  const ProductFact fact_;
  std::atomic<State> state_ = State::Unloaded;
  Rows rows_;  // Written before the state becomes Loaded, and read only after that.
  SlimLock lock_;
  Condition ended_;
};

}  // namespace quorvanta
