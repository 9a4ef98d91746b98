/*
 * Opens an address through the Windows shell and reports a refusal as a flow error. Shell_OpenUrl
 * does not wait for the program that it starts. On failure it hands the request and the last error
 * to ReportRefusal, which adds the shell's own result code in readable form.
 */
#include "webui/window/shell.h"

#include <cstdint>
#include <string>

#include "foundation/system/unique_handle.h"
#include "foundation/text/string_printf.h"
#include "protocol/diagnostics/flow_error.h"

#include <shellapi.h>

namespace quorvanta {
namespace {

constexpr uint32_t kFlowShellRefused = 720181018;

struct ShellResult {
  intptr_t code;
  const char* name;
};

// What the shell leaves in hInstApp when it fails, under the names that its documentation uses.
constexpr ShellResult kShellResults[] = {
    {SE_ERR_FNF, "SE_ERR_FNF"},
    {SE_ERR_PNF, "SE_ERR_PNF"},
    {SE_ERR_ACCESSDENIED, "SE_ERR_ACCESSDENIED"},
    {SE_ERR_OOM, "SE_ERR_OOM"},
    {SE_ERR_SHARE, "SE_ERR_SHARE"},
    {SE_ERR_ASSOCINCOMPLETE, "SE_ERR_ASSOCINCOMPLETE"},
    {SE_ERR_DDETIMEOUT, "SE_ERR_DDETIMEOUT"},
    {SE_ERR_DDEFAIL, "SE_ERR_DDEFAIL"},
    {SE_ERR_DDEBUSY, "SE_ERR_DDEBUSY"},
    {SE_ERR_NOASSOC, "SE_ERR_NOASSOC"},
    {SE_ERR_DLLNOTFOUND, "SE_ERR_DLLNOTFOUND"},
};

// SE_ERR_NOASSOC gives "SE_ERR_NOASSOC (31)", while a code outside the table, such as 11, gives
// just "11".
std::string ShellResultText(intptr_t code) {
  for (const ShellResult& result : kShellResults) {
    if (result.code == code) return StringPrintf("%s (%lld)", result.name, code);
  }
  return StringPrintf("%lld", code);
}

// The report's code is the system's last error, and its text gives the shell's own result.
void ReportRefusal(const SHELLEXECUTEINFOW& request, DWORD last_error) {
  // The field has the type of a module handle for historical reasons, but holds a plain number.
  const auto result = reinterpret_cast<intptr_t>(request.hInstApp);
  RSFlow_Error(kFlowShellRefused, static_cast<int32_t>(last_error), FlowErrorType::Windows,
               "The shell would not open the address: " + ShellResultText(result));
}

}  // namespace

bool Shell_OpenUrl(const std::wstring& url) {
  // Fields not named here are zero, so the shell uses its default verb and has no owner window for
  // its messages.
  SHELLEXECUTEINFOW request{.cbSize = sizeof request,
                            .fMask = SEE_MASK_NOCLOSEPROCESS,
                            .lpFile = url.c_str(),
                            .nShow = SW_SHOW};
  if (!ShellExecuteExW(&request)) {
    // The last error is read at once, before building the report can call anything that changes
    // it.
    ReportRefusal(request, GetLastError());
    return false;
  }
  // SEE_MASK_NOCLOSEPROCESS leaves the process handle to the caller, so it is owned here in order
  // to be closed. Closing it does not end the browser. It may be null, as when a running browser
  // took the address.
  const KernelHandle browser(request.hProcess);
  return true;
}

}  // namespace quorvanta
