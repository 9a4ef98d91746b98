#include "addin/excel/calling_cell.h"

#include "addin/excel/excel_api.h"
#include "addin/excel/xloper_text.h"

namespace quorvanta {

CallingCell GetCallingCell() {
  const ExcelValue caller = CallExcel(xlfCaller);
  if (!IsReference(caller)) return {};
  // xlSheetId would name the sheet in front, which need not be the one being calculated.
  const ExcelValue sheet = CallExcel(xlSheetNm, caller);
  return {.sheet = WideToUtf8(TextOf(sheet)), .cell = XlOper_RefText(caller)};
}

}  // namespace quorvanta
