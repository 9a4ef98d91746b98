/*
 * Carries each call's identity in its handle, so that an answer finds its lane without a lookup.
 * Open packs the tag, the lane's index and the call's number into the handle's pointer;
 * LeanHost_AsyncReturn unpacks them and passes the value to that lane's Take, on whichever thread
 * it arrives. Take notes a fault rather than throwing, and Close, on the calling thread, waits for
 * the call's number and throws what was noted.
 */
#include "bench/lean_host.h"

#include <stdexcept>
#include <string_view>

#include "addin/excel/excel_api.h"
#include "foundation/system/clock.h"

namespace quorvanta::bench {
namespace {

// The slowest answer waits for nothing but the add-in's own threads.
constexpr Milliseconds kLongestWait{10'000};

// A handle holds the tag, the lane and the call. The other host counts its handles from 1, so
// none of them has the tag.
constexpr uint64_t kTag = uint64_t{1} << 62;
constexpr int kLaneShift = 32;
constexpr uint64_t kCallMask = 0xFFFF'FFFF;

LeanLane lanes[LeanLane::kCount];

uint64_t BitsOf(const XLOPER12& handle) {
  return reinterpret_cast<uintptr_t>(handle.val.bigdata.hdata);
}

bool Matches(const XLOPER12& value, const Expected& expected) {
  if (!expected.is_text) return TypeOf(value) == xltypeNum && value.val.num == expected.number;
  if (TypeOf(value) != xltypeStr) return false;
  // An Excel string is counted: its first character holds the length and the text follows.
  const std::wstring_view text(value.val.str + 1, static_cast<uint16_t>(value.val.str[0]));
  return text == expected.text;
}

}  // namespace

LeanLane& LeanLane::At(int index) { return lanes[index]; }

XLOPER12 LeanLane::Open(const Expected& expected) {
  expected_ = &expected;
  const uint64_t lane = this - lanes;
  // The first call of lane 2 gives kTag | 0x2'0000'0001.
  const uint64_t bits = kTag | lane << kLaneShift | ++call_;
  return {{.bigdata = {reinterpret_cast<void*>(bits)}}, xltypeBigData};
}

void LeanLane::Close() {
  if (answered_ != call_) {
    // The clock is read only when the answer is not there yet.
    const TickTime deadline = TickClock::now() + kLongestWait;
    while (answered_ != call_ && TickClock::now() < deadline) SleepFor(Milliseconds(0));
    if (answered_ != call_) throw std::runtime_error("a call was not answered");
  }
  // The fault is not cleared, so later calls to Close on this lane throw too.
  if (const char* fault = fault_) throw std::runtime_error(fault);
}

void LeanLane::Take(uint32_t call, const XLOPER12& value) {
  if (call != call_ || answered_ == call) {
    fault_ = "a call was answered twice, or after it had closed";
  } else if (!Matches(value, *expected_)) {
    fault_ = "a call had the wrong answer";
  }
  // Stored after fault_, so that a Close that sees this number also sees the fault.
  answered_ = call;
}

bool LeanHost_Owns(const XLOPER12& handle) { return (BitsOf(handle) & kTag) != 0; }

int LeanHost_AsyncReturn(const XLOPER12& handle, const XLOPER12& value) {
  // With the tag left in, the shift below would give a lane far beyond kCount.
  const uint64_t bits = BitsOf(handle) & ~kTag;
  const uint64_t lane = bits >> kLaneShift;
  if (lane >= LeanLane::kCount) return xlretInvAsynchronousContext;
  lanes[lane].Take(static_cast<uint32_t>(bits & kCallMask), value);
  return xlretSuccess;
}

}  // namespace quorvanta::bench
