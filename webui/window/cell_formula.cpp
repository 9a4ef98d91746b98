#include "webui/window/cell_formula.h"

#include "addin/config/error_list.h"
#include "addin/excel/excel_api.h"
#include "foundation/text/string_printf.h"
#include "webui/bridge/pinboard_formula.h"

namespace quorvanta {
namespace {

enum class ReferenceStyle { R1C1, A1 };

// From the other style, for a formula that stands in `cell`.
ExcelValue ConvertTo(ReferenceStyle style, const XLOPER12& formula, const XLOPER12& cell) {
  const bool to_a1 = style == ReferenceStyle::A1;
  return CallExcel(xlfFormulaConvert | xlIntl, formula, BoolOper(!to_a1), BoolOper(to_a1),
                   MissingOper(), cell);
}

}  // namespace

std::wstring ReadCellFormula(const XLOPER12& cell) {
  const ExcelValue formula = CallExcel(xlfGetFormula, cell);
  if (TypeOf(formula) != xltypeStr) return {};
  const ExcelValue converted = ConvertTo(ReferenceStyle::A1, formula, cell);
  return std::wstring(TextOf(TextOf(converted).empty() ? formula : converted));
}

void WriteCellFormula(const XLOPER12& cell, std::wstring_view formula) {
  if (formula.size() > kMaxFormulaLength) {
    return ExcelErrors_Add(
        StringPrintf("The wizard's formula was not entered: it has more than %zu characters",
                     kMaxFormulaLength));
  }
  // A conversion that fails gives an error value, which must not take the place of the cell's work.
  const ExcelValue converted = ConvertTo(ReferenceStyle::R1C1, TextOper(formula), cell);
  if (!TextOf(converted).empty()) CallExcel(xlcFormula | xlIntl, converted, cell);
}

}  // namespace quorvanta
