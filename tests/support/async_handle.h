#pragma once

#include <cstdint>

#include "addin/excel/xloper.h"

namespace quorvanta::test {

// The handle that Excel passes to an asynchronous function. Its value means nothing to the add-in,
// so a stand-in numbers its calls with it.
inline XLOPER12 AsyncHandleOper(uint64_t value) {
  return {{.bigdata = {reinterpret_cast<void*>(value), sizeof value}}, xltypeBigData};
}

}  // namespace quorvanta::test
