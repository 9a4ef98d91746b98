// The five worksheet functions. Excel calls them on its calculation threads with ANSI texts that
// last only until they return.

#include "addin/excel/async_call.h"
#include "foundation/system/exception_barrier.h"

namespace quorvanta {

extern "C" {

void FuncPinboard(const char*, const char*, const char*, const char*, const char*, const char*,
                  const char*, const char*, const char*, const char*, const XLOPER12* handle) {
  RunGuarded([&] { AsyncCall call(*handle); });
}

void FuncDataSelect(const char*, const char*, const char*, const char*, const XLOPER12* handle) {
  RunGuarded([&] { AsyncCall call(*handle); });
}

void FuncGetExtract(const char*, const char*, const char*, const char*, const char*, const char*,
                    const char*, const char*, const XLOPER12* handle) {
  RunGuarded([&] { AsyncCall call(*handle); });
}

void FuncGetBulkArray(const char*, const char*, const char*, const XLOPER12* handle) {
  RunGuarded([&] { AsyncCall call(*handle); });
}

void FuncDataSelectionEdit(const char*, const char*, const char*, const char*, const char*,
                           const char*, const char*, const char*, const XLOPER12* handle) {
  RunGuarded([&] { AsyncCall call(*handle); });
}

}  // extern "C"

}  // namespace quorvanta
