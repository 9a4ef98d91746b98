// For data that every thread writes, such as counters and free lists: each thread writes a stripe
// of its own, and readers add the stripes up. So threads on different cores do not pass a cache
// line back and forth, nor wait for each other.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quorvanta {

// The size of the cache line that cores pass between them.
inline constexpr size_t kCacheLine = 64;

inline constexpr size_t kThreadStripes = 64;

// The stripe of the calling thread, below kThreadStripes. Threads are given stripes in turn as they
// first ask, so the first kThreadStripes threads each have one of their own.
size_t ThisThreadsStripe();

// A counter that many threads raise. Reading it costs a pass over all the stripes, so it suits
// counters that are raised far more often than they are read. Any thread may call.
template <typename Value, size_t kStripes = kThreadStripes>
class StripedCounter {
 public:
  void operator++() { stripes_[ThisThreadsStripe() % kStripes].value.fetch_add(1, Relaxed); }
  void operator+=(Value amount) {
    stripes_[ThisThreadsStripe() % kStripes].value.fetch_add(amount, Relaxed);
  }

  // The sum, which wraps as a single counter would.
  Value load() const {
    Value sum = 0;
    for (const Stripe& stripe : stripes_) sum += stripe.value.load(Relaxed);
    return sum;
  }

 private:
  static constexpr std::memory_order Relaxed = std::memory_order_relaxed;

  struct alignas(kCacheLine) Stripe {
    std::atomic<Value> value = 0;
  };

  std::array<Stripe, kStripes> stripes_;
};

}  // namespace quorvanta
