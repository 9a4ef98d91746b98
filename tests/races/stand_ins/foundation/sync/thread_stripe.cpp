// The stripes, as the race tests build them for this machine: a thread_local in place of the slot
// of the system's thread storage, handed out in the same turn.
#include "foundation/sync/thread_stripe.h"

namespace quorvanta {

size_t ThisThreadsStripe() {
  static constinit std::atomic<size_t> next_stripe = 0;
  thread_local const size_t stripe = next_stripe++ % kThreadStripes;
  return stripe;
}

}  // namespace quorvanta
