// The values that worksheet functions answer with. Each carries the release mark. A text ends at
// its first zero and is cut at the length that Excel can hold.
#pragma once

#include <span>
#include <string_view>

#include "addin/excel/result_pools.h"

namespace quorvanta {

// Puts the text, widened byte by byte, into a block or an array element that holds nothing yet.
void XlOper_SetStringN(XLOPER12& value, std::string_view text);

// The same, but an empty text gets no release mark, having nothing to release.
void XlOper_SetString(XLOPER12& value, std::string_view text);

// A block for a value that owns no memory: MakeResult(BoolOper(true)).
ResultBlock MakeResult(const XLOPER12& value);

inline ResultBlock NumberResult(double number) { return MakeResult(NumberOper(number)); }

// #NULL!, the answer to whatever failed.
inline ResultBlock NullResult() { return MakeResult(ErrorOper(xlerrNull)); }

ResultBlock TextResult(std::string_view text);
ResultBlock TextResult(std::wstring_view text);

// An array whose elements are all #NULL!. Excel can crash on an array without rows or columns, so
// that gives #NULL! itself, which has no elements.
ResultBlock ArrayResult(int32_t rows, int32_t columns);

// The elements of an array, row after row.
std::span<XLOPER12> ElementsOf(const XLOPER12& array);

}  // namespace quorvanta
