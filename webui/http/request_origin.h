#pragma once

#include <cstdint>

#include "webui/http/web_request.h"

namespace quorvanta {

// True when a browser sent the request for a page that is not from this server on `port`. Any site
// that the user visits can aim requests at the loopback interface: directly, which shows in the
// Origin header, or through a name of its own that resolves to it, which shows in the Host header.
// Programs that send neither header are not browsers.
bool IsFromForeignPage(const WebRequest& request, uint16_t port);

}  // namespace quorvanta
