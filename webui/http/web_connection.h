#pragma once

#include <cstdint>

#include "foundation/system/clock.h"
#include "foundation/system/win32.h"
#include "webui/http/web_response.h"

namespace quorvanta {

// What ends a connection that its peer does not end.
struct WebLimits {
  Milliseconds lifetime{510'000};
  Milliseconds between_requests{90'000};
  Milliseconds within_request{120'000};  // From one byte to the next.
  size_t request_bytes = 20'000'000;     // Of a head, and of a body.
  Milliseconds blocked_send{300'000};    // From the start of the connection.
};

// What all connections of one server share. It never changes.
struct WebService {
  WebRouter router;
  WebLimits limits;
  uint16_t port;
};

// Serves request after request on an accepted socket, on the calling thread. Returns when the peer
// has closed or a limit is reached.
void WebServer_ServeConnection(SOCKET socket, const WebService& service);

}  // namespace quorvanta
