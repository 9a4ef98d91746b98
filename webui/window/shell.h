#pragma once

#include <string>

namespace quorvanta {

// Has the shell open the address, which for a web page means the default browser. False, with a
// flow error, when the shell would not.
bool Shell_OpenUrl(const std::wstring& url);

}  // namespace quorvanta
