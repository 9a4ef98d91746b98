#pragma once

#include <atomic>

#include "foundation/system/clock.h"

namespace quorvanta {

// Says when a fetch that failed may be made again. Excel recalculates at every edit, and a server
// in trouble is not to be asked each time. Any thread may call it.
class RetryTimer {
 public:
  void Start() { due_ = TickClock::now() + kDelay; }
  bool IsDue() const { return TickClock::now() >= due_.load(); }

 private:
  static constexpr Milliseconds kDelay{30'000};

  std::atomic<TickTime> due_{};
};

}  // namespace quorvanta
