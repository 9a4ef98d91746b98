// Plays Excel as leanly as it can while still noticing a lost or a doubled answer: a table of open
// calls under a lock, and a copy of each answer. Whatever a host spends on a call is on both sides
// of a ratio and flatters it, which is why the tests' stand-in is not used here.
//
// One thread makes the calls. Any thread may answer them.
#pragma once

#include <cstdint>

#include "addin/excel/xloper.h"
#include "tests/support/cell_value.h"

namespace quorvanta::bench {

using test::CellValue;

// A call that is made from a cell of column A.
class Call {
 public:
  explicit Call(int32_t row = 1);

  const XLOPER12* Handle() const { return &handle_; }

  bool IsAnswered() const;

  // Waits for the answer and closes the call. Throws when none comes, or when any call so far was
  // answered twice.
  CellValue Answer() const;

 private:
  XLOPER12 handle_;
};

// Throws unless the call is answered so.
void Expect(const Call& call, const CellValue& expected);

}  // namespace quorvanta::bench
