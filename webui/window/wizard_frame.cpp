/*
 * Turns off Excel's messages and replaces its main window's procedure for as long as a WizardFrame
 * lives. The constructor saves the old procedure in excel_procedure, to which the replacement
 * forwards every message but WM_SETCURSOR, and the destructor puts it back. Only one frame may
 * exist at a time, since a second would save the replacement itself and forward to it without end.
 */
#include "webui/window/wizard_frame.h"

#include "addin/excel/excel_api.h"

namespace quorvanta {
namespace {

constinit WNDPROC excel_procedure = nullptr;

HWND FindExcelWindow() {
  static constinit HWND last_known = nullptr;
  // The handle comes as 32 bits, which are widened with their sign.
  const ExcelValue handle = CallExcel(xlGetHwnd);
  // If Excel gives no handle this time, the last one it gave is used.
  if (handle.Succeeded()) last_known = reinterpret_cast<HWND>(intptr_t{handle->val.w});
  return last_known;
}

WNDPROC ReplaceProcedure(HWND window, WNDPROC procedure) {
  return reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

LRESULT CALLBACK ExcelCalls_CursorWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_SETCURSOR) {
    return CallWindowProcW(excel_procedure, window, message, wparam, lparam);
  }
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  return 0;
}

}  // namespace

WizardFrame::WizardFrame() : excel_window_(FindExcelWindow()) {
  CallExcel(xlDisableXLMsgs);
  excel_procedure = ReplaceProcedure(excel_window_, ExcelCalls_CursorWndProc);
}

WizardFrame::~WizardFrame() {
  if (excel_procedure) ReplaceProcedure(excel_window_, excel_procedure);
  excel_procedure = nullptr;
  CallExcel(xlEnableXLMsgs);
}

}  // namespace quorvanta
