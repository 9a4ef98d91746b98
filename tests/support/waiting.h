#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/system/clock.h"

namespace quorvanta::test {

// Long enough for a busy machine. A test that passes never waits it out.
inline constexpr Milliseconds kPatience{30'000};

// Polls until `holds()` is true. False when `limit` ran out first.
template <typename Predicate>
[[nodiscard]] bool Eventually(Predicate holds, Milliseconds limit = kPatience) {
  const TickTime deadline = TickClock::now() + limit;
  while (!holds()) {
    if (TickClock::now() > deadline) return false;
    SleepFor(Milliseconds(5));
  }
  return true;
}

// Runs `body(0)` to `body(count - 1)`, each on a thread of its own, and waits for all.
template <typename Body>
void RunOnThreads(int count, Body body) {
  std::vector<std::jthread> threads;
  for (int index = 0; index < count; ++index) threads.emplace_back(body, index);
}

// Lets `threads` threads go on together, once. MinGW's std::latch loses wake-ups and hangs.
class Rendezvous {
 public:
  explicit Rendezvous(int threads) : missing_(threads) {}

  void Meet() {
    --missing_;
    while (missing_ > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> missing_;
};

}  // namespace quorvanta::test
