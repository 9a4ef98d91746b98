// The race tests' stand-in: a detached thread of the standard library, which gives its stripe back
// as it ends, as the product's does.
#pragma once

#include <functional>
#include <thread>

#include "foundation/sync/thread_stripe.h"

namespace quorvanta {

[[nodiscard]] inline bool StartThread(std::function<void()> body) noexcept {
  try {
    std::thread([body = std::move(body)] {
      body();
      ReleaseThisThreadsStripe();
    }).detach();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace quorvanta
