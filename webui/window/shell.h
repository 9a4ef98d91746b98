#pragma once

#include <string>

namespace quorvanta {

// Has the shell open the address, which for a web page means the default browser. False when the
// shell would not, with a flow error of the system's last error and the shell's own result.
bool Shell_OpenUrl(const std::wstring& url);

}  // namespace quorvanta
