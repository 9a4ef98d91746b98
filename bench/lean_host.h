// Plays Excel for many calculation threads at once, and spends on a call only what it must to
// notice a wrong, a lost or a doubled answer: each thread has a slot of its own, the handle tells
// the slot, and the answer is compared where it arrives with the one expected. Nothing is locked
// and nothing is allocated per call, so the host shares no memory between threads.
//
// One thread uses a lane, and makes one call at a time. The add-in may answer on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "addin/excel/xloper.h"

namespace quorvanta::bench {

// An answer to look for: a text, or else a number.
struct Expected {
  double number = 0;
  std::wstring text;
  bool is_text = false;
};

class LeanLane {
 public:
  // The most threads that can call at once.
  static constexpr int kCount = 64;

  static LeanLane& At(int index);

  // Opens the next call, and gives its handle. `expected` lasts until Close.
  XLOPER12 Open(const Expected& expected);

  // Waits for the call's answer. Throws when none comes, or when any answer so far was wrong,
  // doubled or for a call that was not open.
  void Close();

 private:
  friend int LeanHost_AsyncReturn(const XLOPER12& handle, const XLOPER12& value);

  void Take(uint32_t call, const XLOPER12& value);

  // Each lane has its own cache lines.
  alignas(64) uint32_t call_ = 0;  // The open one; calls count from 1.
  const Expected* expected_ = nullptr;
  std::atomic<uint32_t> answered_ = 0;  // The last call that was answered.
  std::atomic<const char*> fault_ = nullptr;
};

// Whether the handle is one of a lane's.
bool LeanHost_Owns(const XLOPER12& handle);

// The host's xlAsyncReturn for such a handle.
int LeanHost_AsyncReturn(const XLOPER12& handle, const XLOPER12& value);

}  // namespace quorvanta::bench
