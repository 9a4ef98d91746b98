#pragma once

#include <functional>

#include "webui/window/webview2.h"

namespace quorvanta {

// Begins to make a browser environment, and tells the handler later how that went.
using CreateWebViewEnvironment =
    std::function<HRESULT(const wchar_t* user_data_folder, EnvironmentHandler* handler)>;

// The way into the installed WebView2 runtime; empty when there is none. Microsoft's
// WebView2Loader.dll is asked when it lies beside the add-in, but the add-in does without it.
CreateWebViewEnvironment FindWebView2Runtime();

}  // namespace quorvanta
