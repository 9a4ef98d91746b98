#include "foundation/sync/thread_stripe.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/system/win32.h"

#include <winternl.h>

namespace quorvanta {
namespace {

// The thread's own block. (MinGW's NtCurrentTeb reads it as ThisThreadsIdentity does, but in a way
// that GCC takes for reading past an array.)
const TEB& ThisThreadsBlock() { return *static_cast<const TEB*>(ThisThreadsIdentity()); }

// The thread's value in a slot of the system's thread storage. The first slots lie in the thread's
// own block, where TlsGetValue would look too, so they are read there without a call.
void* ValueInSlot(DWORD slot) {
  const TEB& block = ThisThreadsBlock();
  return slot < std::size(block.TlsSlots) ? block.TlsSlots[slot] : TlsGetValue(slot);
}

// Who has which stripe. Threads ask and give back seldom, so a lock will do.
struct Stripes {
  static constexpr size_t kMostReleasers = 4;

  size_t Take() {
    const ExclusiveLock changing(lock);
    const auto fewest = std::ranges::min_element(holders);
    ++*fewest;
    return static_cast<size_t>(fewest - holders.begin());
  }

  void Give(size_t stripe) {
    std::array<void (*)(size_t), kMostReleasers> letting_go{};
    {
      const SharedLock reading(lock);
      std::copy_n(releasers.begin(), releaser_count, letting_go.begin());
    }
    for (const auto let_go : letting_go) {
      if (let_go) let_go(stripe);
    }
    const ExclusiveLock changing(lock);
    --holders[stripe];
  }

  void OnRelease(void (*let_go)(size_t)) {
    const ExclusiveLock changing(lock);
    if (releaser_count == kMostReleasers) std::abort();  // A function registered too many times.
    releasers[releaser_count++] = let_go;
  }

  SlimLock lock;
  std::array<uint32_t, kThreadStripes> holders{};
  std::array<void (*)(size_t), kMostReleasers> releasers{};
  size_t releaser_count = 0;
};

Stripes& TheStripes() {
  static Immortal<Stripes> stripes;
  return *stripes;
}

// A slot of the system's thread storage, since MinGW's thread_local costs a call and a look-up.
DWORD StripeSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

}  // namespace

// Without a slot every call is given a stripe, which is slower but still right.
size_t ThisThreadsStripe() {
  const DWORD slot = StripeSlot();
  if (void* const known = ValueInSlot(slot)) return reinterpret_cast<uintptr_t>(known) - 1;

  const size_t stripe = TheStripes().Take();
  if (!TlsSetValue(slot, reinterpret_cast<void*>(stripe + 1))) TheStripes().Give(stripe);
  return stripe;
}

void ReleaseThisThreadsStripe() {
  const DWORD slot = StripeSlot();
  void* const known = ValueInSlot(slot);
  if (!known) return;
  TlsSetValue(slot, nullptr);
  TheStripes().Give(reinterpret_cast<uintptr_t>(known) - 1);
}

void ThreadStripes_OnRelease(void (*let_go)(size_t stripe)) { TheStripes().OnRelease(let_go); }

}  // namespace quorvanta
