#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "webui/routes/page_access.h"

namespace quorvanta {

inline constexpr int kWebServerFailed = -1;

// Starts the add-in's local web server, on the port that the settings name, unless it has been
// started before. Gives its port, or kWebServerFailed: a failed start is final for the process.
// Any thread may call it.
int WebServer_EnsureStarted();

// The address at which the add-in opens one of its pages, with a ticket that lets one visit in
// (see page_access.h) and earns the key of `key`. Starts the server if need be; nothing when it
// cannot start.
std::optional<std::wstring> WebServer_OpeningAddress(std::wstring_view page,
                                                     PageKey key = PageKey::Browser);

}  // namespace quorvanta
