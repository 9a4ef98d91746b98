#pragma once

namespace quorvanta {

inline constexpr int kWebServerFailed = -1;

// Starts the add-in's local web server, on the port that the settings name, unless it has been
// started before. Gives its port, or kWebServerFailed: a failed start is final for the process.
// Any thread may call it.
int WebServer_EnsureStarted();

}  // namespace quorvanta
