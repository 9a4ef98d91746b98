#pragma once

#include <cstdint>
#include <optional>

#include "webui/http/web_connection.h"

namespace quorvanta {

// Serves HTTP on a port of both loopback addresses until the process ends, with a thread for each
// address and each connection, to the programs of this Windows user alone. Port 0 lets the system
// choose. Of the cookies, the gate and the router are given those that `cookies` keeps. Gives the
// port, which already takes connections; or nothing, with the reason in WSAGetLastError.
std::optional<uint16_t> StartWebListener(uint16_t port, WebGate gate, WebRouter router,
                                         const WebLimits& limits = {},
                                         WebCookieFilter cookies = {});

// The same, with every request let through to the router.
std::optional<uint16_t> StartWebListener(uint16_t port, WebRouter router,
                                         const WebLimits& limits = {});

}  // namespace quorvanta
