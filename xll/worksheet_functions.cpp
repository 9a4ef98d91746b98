// The five worksheet functions. Excel calls them on its calculation threads with ANSI texts that
// last only until they return.

#include "addin/excel/async_call.h"
#include "addin/pinboard/pinboard.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/text/ascii.h"

namespace quorvanta {

extern "C" {

void FuncPinboard(const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                  const char* p5, const char* p6, const char* row, const char* column,
                  const char* server_override, const XLOPER12* handle) {
  const PinboardQuery query{
      .name = ViewOf(name),
      .parameters = {ViewOf(p1), ViewOf(p2), ViewOf(p3), ViewOf(p4), ViewOf(p5), ViewOf(p6)},
      .row = ViewOf(row),
      .column = ViewOf(column)};
  RunGuarded([&] { AnswerPinboard(AsyncCall(*handle), query, ViewOf(server_override)); });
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
