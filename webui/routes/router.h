#pragma once

#include <optional>

#include "webui/http/web_response.h"

namespace quorvanta {

// The add-in's WebRouter: its pages under "/rr/", and the routes that those pages talk to.
std::optional<WebResponse> RouteRequest(const WebRequest& request);

}  // namespace quorvanta
