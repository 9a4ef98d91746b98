#include "webui/window/shell.h"

#include "foundation/system/unique_handle.h"
#include "protocol/diagnostics/flow_error.h"

#include <shellapi.h>

namespace quorvanta {
namespace {

constexpr uint32_t kFlowShellRefused = 720181018;

}  // namespace

bool Shell_OpenUrl(const std::wstring& url) {
  SHELLEXECUTEINFOW request{.cbSize = sizeof request,
                            .fMask = SEE_MASK_NOCLOSEPROCESS,
                            .lpFile = url.c_str(),
                            .nShow = SW_SHOW};
  if (!ShellExecuteExW(&request)) {
    RSFlow_ErrorPlain(kFlowShellRefused);
    return false;
  }
  const KernelHandle browser(request.hProcess);
  return true;
}

}  // namespace quorvanta
