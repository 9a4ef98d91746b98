/*
 * Plays Excel's part for the add-ins under measurement. A Call registers a handle, the add-in
 * answers it through MdCallBack12 from whatever thread it likes, and Call::Answer waits for the
 * value and removes the entry. The open calls are shared under one lock.
 */
#include "bench/host.h"

#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "addin/excel/excel_api.h"
#include "bench/lean_host.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/text/code_page.h"
#include "tests/support/async_handle.h"

namespace quorvanta::bench {
namespace {

// The slowest answer waits for the server to encode a million rows.
constexpr Milliseconds kLongestWait{120'000};

// The constructor of Call writes the first two members without the lock, so Calls are made on one
// thread at a time.
struct Host {
  uintptr_t last_handle = 0;
  int32_t calling_row = 1;
  const TextOper sheet_name{L"[Book1]Sheet1"};

  SlimLock lock;  // Guards all below.
  Condition answered;
  // An entry without a value is still waiting. A handle with no entry is unknown or already
  // collected.
  std::unordered_map<const void*, std::optional<CellValue>> open_calls;
  bool saw_stray_answer = false;
};

Host& TheHost() {
  static Immortal<Host> host;
  return *host;
}

const void* IdOf(const XLOPER12& handle) { return handle.val.bigdata.hdata; }

int AsyncReturn(const XLOPER12& handle, const XLOPER12& value) {
  Host& host = TheHost();
  const ExclusiveLock hold(host.lock);
  const auto call = host.open_calls.find(IdOf(handle));
  // The flag is not cleared, so a second answer that comes after the first was collected still
  // makes the next Answer throw.
  if (call == host.open_calls.end() || call->second) {
    host.saw_stray_answer = true;
    return xlretInvAsynchronousContext;
  }
  call->second = CellValue::From(value);
  // Waking one is enough while a single thread waits in Answer.
  host.answered.WakeOne();
  return xlretSuccess;
}

}  // namespace

Call::Call(int32_t row) {
  Host& host = TheHost();
  host.calling_row = row;
  handle_ = test::AsyncHandleOper(++host.last_handle);
  // Registered before the add-in sees the handle, or a quick answer would count as stray.
  const ExclusiveLock hold(host.lock);
  host.open_calls.try_emplace(IdOf(handle_));
}

bool Call::IsAnswered() const {
  Host& host = TheHost();
  const SharedLock hold(host.lock);
  return host.open_calls.at(IdOf(handle_)).has_value();
}

CellValue Call::Answer() const {
  Host& host = TheHost();
  const ExclusiveLock hold(host.lock);
  // The reference outlasts the wait, since an unordered_map does not move its elements when others
  // are added.
  std::optional<CellValue>& answer = host.open_calls.at(IdOf(handle_));
  if (!answer && !host.answered.WaitFor(hold, kLongestWait, [&] { return answer.has_value(); })) {
    throw std::runtime_error("a call was not answered");
  }
  if (host.saw_stray_answer) throw std::runtime_error("a call was answered twice");

  CellValue value = std::move(*answer);
  host.open_calls.erase(IdOf(handle_));
  return value;
}

void Expect(const Call& call, const CellValue& expected) {
  const CellValue answer = call.Answer();
  if (answer == expected) return;
  throw std::runtime_error(
      WideToUtf8(L"the answer was \"" + answer.Text() + L"\", not \"" + expected.Text() + L'"'));
}

// Registration is refused with the rest, since functions are called by their exports.
extern "C" __declspec(dllexport) int MdCallBack12(int function, int /*count*/, XLOPER12** arguments,
                                                  XLOPER12* result) {
  switch (function) {
    case xlAsyncReturn:
      // Asked first, because the lean host's handles are not in `open_calls` and would count as
      // stray.
      if (LeanHost_Owns(*arguments[0])) return LeanHost_AsyncReturn(*arguments[0], *arguments[1]);
      return AsyncReturn(*arguments[0], *arguments[1]);
    case xlfCaller:
      *result = CellOper(TheHost().calling_row - 1, 0);
      return xlretSuccess;
    case xlSheetNm:
      *result = TheHost().sheet_name;
      return xlretSuccess;
    // The sheet name belongs to the host, so there is nothing to release.
    case xlFree:
      return xlretSuccess;
    default:
      return xlretFailed;
  }
}

}  // namespace quorvanta::bench
