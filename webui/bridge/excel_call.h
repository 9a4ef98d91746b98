// What a page may ask of Excel. It posts a JSON object with any of these members, and the reply has
// one of the same name for each:
//
//   "readcell": "B2"                            the cell's value, or null
//   "indirect": "B2"                            {"xltype": n}, the type of what INDIRECT gives
//   "tryformula": {"pinboard": ..., "p1": ...}  what that pinboard formula gives, or null
#pragma once

#include <string_view>

#include "addin/excel/xloper.h"
#include "webui/bridge/excel_call_queue.h"

namespace quorvanta {

// The route's side: has the request run, and waits for that. On a connection thread.
ExcelCallOutcome WebServer_HandleExcelCall(std::string_view body);

// Excel's side. `active_cell` is the one that the wizard was opened on.
ExcelCallOutcome ExcelCall_Execute(std::string_view request, const XLOPER12& active_cell);

}  // namespace quorvanta
