// The stripes, as the race tests build them for this machine: a thread_local in place of the slot
// of the system's thread storage, handed out in turn. A stripe given back runs what was registered
// to let go of it, as on Windows, but is not handed out again.
#include "foundation/sync/thread_stripe.h"

#include <array>
#include <cstdlib>

namespace quorvanta {
namespace {

constexpr size_t kMostReleasers = 4;
constinit std::array<std::atomic<void (*)(size_t)>, kMostReleasers> releasers{};

thread_local bool has_stripe = false;

}  // namespace

size_t ThisThreadsStripe() {
  static constinit std::atomic<size_t> next_stripe = 0;
  thread_local const size_t stripe = next_stripe++ % kThreadStripes;
  has_stripe = true;
  return stripe;
}

void ReleaseThisThreadsStripe() {
  if (!has_stripe) return;
  const size_t stripe = ThisThreadsStripe();
  for (const auto& let_go : releasers) {
    if (const auto function = let_go.load()) function(stripe);
  }
  has_stripe = false;
}

void ThreadStripes_OnRelease(void (*let_go)(size_t stripe)) {
  for (auto& place : releasers) {
    void (*empty)(size_t) = nullptr;
    if (place.compare_exchange_strong(empty, let_go)) return;
  }
  std::abort();  // A function registered too many times.
}

}  // namespace quorvanta
