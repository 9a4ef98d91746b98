#include "foundation/sync/thread_stripe.h"

#include "foundation/system/win32.h"

namespace quorvanta {

// A slot of the system's thread storage, since MinGW's thread_local costs a call and a look-up.
// Without a slot every call is given the next stripe, which is slower but still right.
size_t ThisThreadsStripe() {
  static const DWORD slot = TlsAlloc();
  if (void* const known = TlsGetValue(slot)) return reinterpret_cast<uintptr_t>(known) - 1;

  static constinit std::atomic<size_t> next_stripe = 0;
  const size_t stripe = next_stripe++ % kThreadStripes;
  TlsSetValue(slot, reinterpret_cast<void*>(stripe + 1));
  return stripe;
}

}  // namespace quorvanta
