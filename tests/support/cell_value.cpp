#include "tests/support/cell_value.h"

#include <cmath>
#include <ostream>
#include <utility>

#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"

namespace quorvanta::test {
namespace {

CellValue::Rows RowsOf(const XLOPER12& array) {
  CellValue::Rows rows(array.val.array.rows);
  const XLOPER12* element = array.val.array.lparray;
  for (std::vector<CellValue>& row : rows) {
    for (int column = 0; column < array.val.array.columns; ++column) {
      row.push_back(CellValue::From(*element++));
    }
  }
  return rows;
}

struct Shown {
  std::wstring operator()(std::monostate) const { return {}; }
  std::wstring operator()(double number) const { return WidenBytes(StringPrintf("%.15g", number)); }
  std::wstring operator()(bool truth) const { return truth ? L"TRUE" : L"FALSE"; }
  std::wstring operator()(const std::wstring& text) const { return text; }

  std::wstring operator()(CellValue::Error error) const {
    if (error == kNullError) return L"#NULL!";
    if (error == kValueError) return L"#VALUE!";
    return L"#ERROR " + std::to_wstring(error.code);
  }

  std::wstring operator()(const CellValue::Rows& rows) const {
    std::wstring text;
    const wchar_t* separator = L"{";
    for (const std::vector<CellValue>& row : rows) {
      for (const CellValue& cell : row) text += std::exchange(separator, L", ") + cell.Text();
      separator = L"; ";
    }
    return text + L"}";
  }
};

}  // namespace

CellValue CellValue::From(const XLOPER12& value) {
  switch (TypeOf(value)) {
    case xltypeNum:
      return std::isfinite(value.val.num) ? CellValue(value.val.num) : Error{xlerrNum};
    case xltypeInt:
      return value.val.w;
    case xltypeBool:
      return value.val.xbool != 0;
    case xltypeStr:
      return std::wstring(TextOf(value));
    case xltypeErr:
      return Error{value.val.err};
    case xltypeMulti:
      return RowsOf(value);
    default:
      return {};
  }
}

std::wstring CellValue::Text() const { return std::visit(Shown(), held); }

std::string CellValue::AsArgument() const { return WideToAnsi(Text()); }

std::ostream& operator<<(std::ostream& out, const CellValue& value) {
  const char* const quote = std::holds_alternative<std::wstring>(value.held) ? "\"" : "";
  return out << quote << WideToUtf8(value.Text()) << quote;
}

}  // namespace quorvanta::test
