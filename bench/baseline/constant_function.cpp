// The least that an asynchronous worksheet function can do: one answers 1, the other its first
// argument as a number.

#include <charconv>
#include <cstring>

#include "addin/excel/excel_api.h"

namespace quorvanta {
namespace {

void Answer(const XLOPER12* handle, double number) {
  const XLOPER12 answer = NumberOper(number);
  const XLOPER12* const arguments[] = {handle, &answer};
  XLOPER12 accepted{};
  Excel12(xlAsyncReturn, &accepted, arguments);
}

}  // namespace

extern "C" __declspec(dllexport) void FuncConstant(const XLOPER12* handle) { Answer(handle, 1); }

// Not strtod, which takes a lock of the run-time library's.
extern "C" __declspec(dllexport) void FuncFloor(const char* first, const XLOPER12* handle) {
  double number = 0;
  std::from_chars(first, first + std::strlen(first), number);
  Answer(handle, number);
}

}  // namespace quorvanta
