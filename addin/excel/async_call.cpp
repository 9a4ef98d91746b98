#include "addin/excel/async_call.h"

#include <atomic>
#include <utility>

#include "addin/excel/excel_api.h"
#include "addin/excel/results.h"

namespace quorvanta {
namespace {

constinit std::atomic<uint32_t> calculation_generation = 1;

// The one way an answer reaches Excel, which copies it during the call. Whether a release mark
// would bring xlAutoFree12 afterwards is not promised, so Excel sees none and we free the value.
void ReturnToExcel(const AsyncHandle& handle, XLOPER12 value) noexcept {
  value.xltype = TypeOf(value);
  for (XLOPER12& element : ElementsOf(value)) element.xltype = TypeOf(element);

  // A refusal is routine: any click or key press cancels a calculation, and an answer that was on
  // its way then reaches Excel after it. Either way the value is ours to free.
  XLOPER12 accepted{};
  const XLOPER12* const arguments[] = {&handle.Oper(), &value};
  Excel12(xlAsyncReturn, &accepted, arguments);
}

}  // namespace

uint32_t CalculationGeneration() { return calculation_generation; }

void AdvanceCalculationGeneration() { ++calculation_generation; }

// Most calls are answered before their function returns, so a handle enters the map only when a
// request claims it.
AsyncCall::AsyncCall(const XLOPER12& handle)
    : handle_(handle), entered_(HandleTrack_Untie(handle_)) {}

AsyncCall::AsyncCall(AsyncCall&& other) noexcept
    : handle_(other.handle_),
      entered_(other.entered_),
      owner_(other.owner_),
      generation_(other.generation_),
      open_(std::exchange(other.open_, false)) {}

AsyncCall::~AsyncCall() { Deliver(ErrorOper(xlerrNull)); }

void AsyncCall::Claim(HandleOwner request) {
  if (!entered_) {
    HandleTrack_Begin(handle_);
    entered_ = true;
  }
  HandleTrack_Claim(handle_, request);
  owner_ = request;
}

bool AsyncCall::IsStale() const { return owner_ && generation_ != CalculationGeneration(); }

bool AsyncCall::Answer(ResultBlock result) noexcept { return Deliver(*result); }

bool AsyncCall::Deliver(const XLOPER12& value) noexcept {
  if (!std::exchange(open_, false)) return false;
  if (IsStale()) {
    HandleTrack_End(handle_, owner_);
    return false;
  }
  if (entered_ && !HandleTrack_TakeToAnswer(handle_, owner_)) return false;
  ReturnToExcel(handle_, value);
  return true;
}

}  // namespace quorvanta
