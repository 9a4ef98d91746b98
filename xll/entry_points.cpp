// What Excel calls to open the add-in and to keep it informed.

#include <tuple>

#include "addin/config/addin_context.h"
#include "addin/config/config.h"
#include "addin/excel/async_call.h"
#include "addin/excel/excel_api.h"
#include "addin/excel/xloper_text.h"
#include "addin/selection/reference_data.h"
#include "addin/update/auto_update.h"
#include "foundation/sync/thread.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/system/module.h"
#include "webui/routes/web_pages.h"
#include "webui/routes/web_server.h"
#include "xll/registration.h"

namespace quorvanta {
namespace {

// Excel may open the add-in again without closing it, so every step bears repeating.
void Open() {
  // Excel frees the library without regard to its threads.
  PinThisModule();

  const ExcelValue addin_path = CallExcel(xlGetName);
  TheAddinContext().addin_path.Set(XlOper_ToWString(addin_path));

  // Whatever is wrong with the configuration, the user needs the menu to put it right.
  RunGuarded([] { Config_Load(WebServer_EnsureStarted); });
  RunGuarded(RefData_LoadSavedFile);
  RegisterWithExcel(addin_path);

  // Without a thread the update waits for the next opening.
  std::ignore = StartThread([] { AutoUpdate_ThreadProc({.refresh_pages = WebPages_Refresh}); });
}

}  // namespace

extern "C" {

int xlAutoOpen() {
  RunGuarded(Open);
  return 1;
}

// Everything is registered at opening, nothing on request.
XLOPER12* xlAutoRegister12(const XLOPER12*) {
  static constinit XLOPER12 refusal = ErrorOper(xlerrValue);
  return &refusal;
}

void xlAutoFree12(XLOPER12* block) { XlOper_Free(block); }

void SetExcel12EntryPt(ExcelCallback* callback) { OfferExcelCallback(callback); }

void ExcelCalls_EventOnCalcEnd() { AdvanceCalculationGeneration(); }

void ExcelCalls_EventOnCalcCan() { AdvanceCalculationGeneration(); }

}  // extern "C"

}  // namespace quorvanta
