#include "foundation/sync/thread_stripe.h"

#include <iterator>

#include "foundation/system/win32.h"

#include <winternl.h>

namespace quorvanta {
namespace {

// The thread's own block, whose address it keeps at gs:0x30. (MinGW's NtCurrentTeb reads it just
// so, in a way that GCC takes for reading past an array.)
const TEB& ThisThreadsBlock() {
  const TEB* block;
  asm("mov %%gs:0x30, %0" : "=r"(block));
  return *block;
}

// The thread's value in a slot of the system's thread storage. The first slots lie in the thread's
// own block, where TlsGetValue would look too, so they are read there without a call.
void* ValueInSlot(DWORD slot) {
  const TEB& block = ThisThreadsBlock();
  return slot < std::size(block.TlsSlots) ? block.TlsSlots[slot] : TlsGetValue(slot);
}

}  // namespace

// A slot of the system's thread storage, since MinGW's thread_local costs a call and a look-up.
// Without a slot every call is given the next stripe, which is slower but still right.
size_t ThisThreadsStripe() {
  static const DWORD slot = TlsAlloc();
  if (void* const known = ValueInSlot(slot)) return reinterpret_cast<uintptr_t>(known) - 1;

  static constinit std::atomic<size_t> next_stripe = 0;
  const size_t stripe = next_stripe++ % kThreadStripes;
  TlsSetValue(slot, reinterpret_cast<void*>(stripe + 1));
  return stripe;
}

}  // namespace quorvanta
