#pragma once

#include <cstdint>

#include "addin/excel/handle_track.h"
#include "addin/excel/result_pools.h"

namespace quorvanta {

// Counts the calculations that have ended or were cancelled, from 1. Raising it is all that the
// calculation events do: they run on Excel's own thread, which must not wait. An answer that had
// found its calculation current a moment before may still reach Excel after a cancellation, which
// refuses it.
uint32_t CalculationGeneration();
void AdvanceCalculationGeneration();

// One call of a worksheet function, and the duty to answer it. Excel keeps calculating until every
// call is answered, so a call that is destroyed unanswered, as when an exception passes, answers
// #NULL!. Belongs to one thread at a time, which may be any.
class AsyncCall {
 public:
  explicit AsyncCall(const XLOPER12& handle);
  AsyncCall(AsyncCall&& other) noexcept;
  AsyncCall& operator=(AsyncCall&&) = delete;
  ~AsyncCall();

  const AsyncHandle& Handle() const { return handle_; }

  // Ties the handle to the request that will answer. Comes before another thread can see the call.
  void Claim(HandleOwner request);

  // Whether a request holds the call and its calculation is over, so that nobody waits for it.
  bool IsStale() const;

  // Hands the result to Excel, unless the call is stale or its handle has gone to a newer call.
  // True when it did. Only the first answer counts, and the result is released either way.
  bool Answer(ResultBlock result) noexcept;

 private:
  bool Deliver(const XLOPER12& value) noexcept;

  AsyncHandle handle_;
  bool entered_;  // Whether the handle map holds the handle for this call.
  HandleOwner owner_ = nullptr;
  uint32_t generation_ = CalculationGeneration();
  bool open_ = true;
};

}  // namespace quorvanta
