// The least that an asynchronous worksheet function can do: one answers 1, one a text, the other
// its first argument as a number.

#include <charconv>
#include <cstring>

#include "addin/excel/excel_api.h"

namespace quorvanta {
namespace {

// As long as the descriptions of the sample shop, and never freed: Excel copies what it is given.
wchar_t kText[] = L"\x0fLinen Basket 42";

void Answer(const XLOPER12* handle, const XLOPER12& answer) {
  const XLOPER12* const arguments[] = {handle, &answer};
  XLOPER12 accepted{};
  Excel12(xlAsyncReturn, &accepted, arguments);
}

void Answer(const XLOPER12* handle, double number) { Answer(handle, NumberOper(number)); }

}  // namespace

extern "C" __declspec(dllexport) void FuncConstant(const XLOPER12* handle) { Answer(handle, 1); }

extern "C" __declspec(dllexport) void FuncConstantText(const XLOPER12* handle) {
  Answer(handle, XLOPER12{.val = {.str = kText}, .xltype = xltypeStr});
}

// Not strtod, which takes a lock of the run-time library's.
extern "C" __declspec(dllexport) void FuncFloor(const char* first, const XLOPER12* handle) {
  double number = 0;
  std::from_chars(first, first + std::strlen(first), number);
  Answer(handle, number);
}

}  // namespace quorvanta
