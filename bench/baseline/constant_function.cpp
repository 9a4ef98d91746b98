// The least that an asynchronous worksheet function can do. It answers 1.

#include "addin/excel/excel_api.h"

namespace quorvanta {

extern "C" __declspec(dllexport) void FuncConstant(const XLOPER12* handle) {
  const XLOPER12 answer = NumberOper(1);
  const XLOPER12* const arguments[] = {handle, &answer};
  XLOPER12 accepted{};
  Excel12(xlAsyncReturn, &accepted, arguments);
}

}  // namespace quorvanta
