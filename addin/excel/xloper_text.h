// Excel's values as texts.
#pragma once

#include <string>
#include <string_view>

#include "addin/excel/xloper.h"
#include "foundation/text/code_page.h"

namespace quorvanta {

class JsonWriter;

// Texts go to Excel byte for code unit, and come from it in the ANSI code page.
inline std::wstring Str_ToWide(std::string_view text) { return WidenBytes(text); }
inline std::string Str_FromWide(std::wstring_view text) { return WideToAnsi(text); }

// A text as it is, a number with six decimals, a reference on the current sheet as XlOper_RefText
// gives it. Empty for anything else.
std::wstring XlOper_ToWString(const XLOPER12& value);

// "R5C2" for one cell, without its sheet. Empty for what is not a reference to one area.
std::string XlOper_RefText(const XLOPER12& value);

// A number, a text (empty for an empty cell) or null.
void XlOper_WriteJson(JsonWriter& json, const XLOPER12& value);

}  // namespace quorvanta
