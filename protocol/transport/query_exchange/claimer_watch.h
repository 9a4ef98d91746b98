// The query exchange: a road that the add-in never takes.
#pragma once

#include <cstdint>

#include "protocol/transport/query_exchange/limits.h"
#include "protocol/transport/query_exchange/ring_view.h"

namespace quorvanta {

// Keeps an eye on the worker that has claimed a request, and offers the request again when that
// worker's process has ended. Belongs to one thread.
class ClaimerWatch {
 public:
  ClaimerWatch(const RingView& requests, uint32_t position, const QueryExchangeLimits& limits)
      : requests_(requests), position_(position), limits_(limits) {}

  // Once for each pass of the wait.
  void Look();

  // True when no claimer is known and the request has long been gone from the ring.
  bool IsLost() const { return misses_ > kMissesAllowed; }

  // For a client that waits on even so. The pause is random, so that such clients spread out.
  void PauseForLostRequest() const;

 private:
  static constexpr int kMissesAllowed = 20;

  void LookForClaimer();
  void CheckOnClaimer();

  const RingView requests_;
  const uint32_t position_;
  const QueryExchangeLimits& limits_;
  uint32_t claimer_ = 0;
  int misses_ = 0;
  int passes_until_check_ = 0;
};

}  // namespace quorvanta
