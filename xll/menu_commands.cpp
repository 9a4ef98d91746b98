// The five commands of the menu. Excel runs them on its own thread.

#include "foundation/system/exception_barrier.h"
#include "webui/window/commands.h"

namespace quorvanta {
namespace {

// A command tells the user what went wrong. To Excel it always reports success.
int Run(void (*command)()) {
  RunGuarded(command);
  return 1;
}

}  // namespace

extern "C" {

int ExcelCalls_SetupServer() { return Run(OpenConfigurationPage); }
int ExcelCalls_ViewLog() { return Run(OpenLogPage); }
int ExcelCalls_SwitchServer() { return Run(SwitchServer); }
int ExcelCalls_UploadToServer() { return Run(RunUploadWizard); }
int ExcelCalls_PinboardWizard() { return Run(RunPinboardWizard); }

}  // extern "C"

}  // namespace quorvanta
