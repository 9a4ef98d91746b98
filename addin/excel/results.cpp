#include "addin/excel/results.h"

#include <algorithm>

#include "foundation/text/byte_scan.h"

namespace quorvanta {
namespace {

// Room for the length unit and a terminator, and some to spare.
constexpr size_t kTextOverheadBytes = 10;

// A text ends at its first zero, as Excel would read it. Short texts are widened up to it in one
// pass; a text too long for a pooled buffer is cut at it first, so that its buffer fits what it
// holds.
void SetText(XLOPER12& value, std::string_view text) {
  text = text.substr(0, kMaxExcelTextLength);
  if (text.size() * sizeof(wchar_t) + kTextOverheadBytes > kPooledTextBytes) {
    text = text.substr(0, text.find('\0'));
  }
  wchar_t* counted = SharedEmptyString();
  if (!text.empty() && text.front() != '\0') {
    counted = XlOper_AllocStringBuffer(text.size() * sizeof(wchar_t) + kTextOverheadBytes);
    const size_t length = WidenBeforeZero(text, counted + 1);
    counted[0] = static_cast<wchar_t>(length);
    counted[1 + length] = L'\0';
  }
  value = {{.str = counted}, xltypeStr | xlbitDLLFree};
}

void SetText(XLOPER12& value, std::wstring_view text) {
  text = text.substr(0, std::min(text.find(L'\0'), kMaxExcelTextLength));
  wchar_t* counted = SharedEmptyString();
  if (!text.empty()) {
    counted = XlOper_AllocStringBuffer(text.size() * sizeof(wchar_t) + kTextOverheadBytes);
    counted[0] = static_cast<wchar_t>(text.size());
    *std::ranges::copy(text, counted + 1).out = L'\0';
  }
  value = {{.str = counted}, xltypeStr | xlbitDLLFree};
}

}  // namespace

void XlOper_SetStringN(XLOPER12& value, std::string_view text) { SetText(value, text); }

void XlOper_SetString(XLOPER12& value, std::string_view text) {
  SetText(value, text);
  if (value.val.str == SharedEmptyString()) value.xltype = xltypeStr;
}

ResultBlock MakeResult(const XLOPER12& value) {
  ResultBlock block = XlOper_Alloc();
  *block = {value.val, value.xltype | xlbitDLLFree};
  return block;
}

ResultBlock TextResult(std::string_view text) {
  ResultBlock block = XlOper_Alloc();
  SetText(*block, text);
  return block;
}

ResultBlock TextResult(std::wstring_view text) {
  ResultBlock block = XlOper_Alloc();
  SetText(*block, text);
  return block;
}

ResultBlock ArrayResult(int32_t rows, int32_t columns) {
  if (rows < 1 || columns < 1) return NullResult();
  const size_t count = static_cast<size_t>(rows) * columns;
  auto elements = std::make_unique_for_overwrite<XLOPER12[]>(count);
  std::fill_n(elements.get(), count, ErrorOper(xlerrNull));

  ResultBlock block = XlOper_Alloc();
  *block = {{.array = {XlOper_RegisterArray(std::move(elements)), rows, columns}},
            xltypeMulti | xlbitDLLFree};
  return block;
}

std::span<XLOPER12> ElementsOf(const XLOPER12& array) {
  if (TypeOf(array) != xltypeMulti) return {};
  const auto& [first, rows, columns] = array.val.array;
  return {first, static_cast<size_t>(rows) * columns};
}

}  // namespace quorvanta
