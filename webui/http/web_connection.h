#pragma once

#include <cstdint>
#include <memory>

#include "foundation/system/clock.h"
#include "foundation/system/win32.h"
#include "webui/http/connection_seats.h"
#include "webui/http/web_response.h"

namespace quorvanta {

// What ends a connection that its peer does not end.
struct WebLimits {
  Milliseconds lifetime{510'000};
  Milliseconds first_byte{10'000};  // From the opening of the connection.
  Milliseconds between_requests{90'000};
  Milliseconds whole_head{10'000};       // From the first byte of a head to its end.
  Milliseconds within_request{120'000};  // From one byte to the next.
  WebHeadLimits head;
  size_t request_bytes = 20'000'000;   // Of a head and a body together.
  Milliseconds blocked_send{300'000};  // From the start of each response.
  // What a refused peer, or one that asked for the end, may still send, so that it reads the last
  // response before the socket closes.
  Milliseconds after_refusal{1'000};
  size_t after_refusal_bytes = 64 * 1024;
  size_t seats = ConnectionSeats::kSeats;
};

// What all connections of one server share. It never changes.
struct WebService {
  WebGate gate;
  WebRouter router;
  WebCookieFilter cookies;  // Those that the gate and the router look at.
  WebLimits limits;
  uint16_t port;
  std::shared_ptr<ConnectionSeats> seats;
};

// Serves request after request on an accepted socket, on the calling thread, from its seat. Each
// request passes the gate once its head is whole, before its body is read. Returns when the peer
// has closed, a request was refused, or a limit is reached.
void WebServer_ServeConnection(SOCKET socket, const WebService& service,
                               ConnectionSeats::Seat& seat);

}  // namespace quorvanta
