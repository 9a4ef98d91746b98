#include "foundation/sync/thread.h"

#include <process.h>

#include <memory>
#include <new>

#include "foundation/sync/thread_stripe.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta {
namespace {

using Body = std::function<void()>;

// The stripe is given back once the body, and what it holds, are gone.
unsigned WINAPI ThreadMain(void* argument) {
  {
    const std::unique_ptr<Body> body(static_cast<Body*>(argument));
    RunGuarded(*body);
  }
  ReleaseThisThreadsStripe();
  return 0;
}

}  // namespace

bool StartThread(Body body) noexcept {
  std::unique_ptr<Body> argument(new (std::nothrow) Body(std::move(body)));
  if (!argument) return false;
  const KernelHandle thread(
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadMain, argument.get(), 0, nullptr)));
  if (!thread) return false;
  argument.release();  // The thread owns it now.
  return true;
}

}  // namespace quorvanta
