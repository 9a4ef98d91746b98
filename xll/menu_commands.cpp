// The five commands of the menu. Excel runs them on its own thread.

namespace quorvanta {

extern "C" {

int ExcelCalls_SetupServer() { return 1; }
int ExcelCalls_ViewLog() { return 1; }
int ExcelCalls_SwitchServer() { return 1; }
int ExcelCalls_UploadToServer() { return 1; }
int ExcelCalls_PinboardWizard() { return 1; }

}  // extern "C"

}  // namespace quorvanta
