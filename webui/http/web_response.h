#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "webui/http/web_request.h"

namespace quorvanta {

inline constexpr int kHttpOk = 200;
inline constexpr int kHttpSeeOther = 303;
inline constexpr int kHttpBadRequest = 400;
inline constexpr int kHttpForbidden = 403;
inline constexpr int kHttpNotFound = 404;
inline constexpr int kHttpMethodNotAllowed = 405;
inline constexpr int kHttpHeadTooLarge = 431;

struct WebResponse {
  int status = kHttpOk;      // 0 or less is sent as 200.
  std::string content_type;  // Empty is sent as "application/json".
  std::string body;
  std::vector<std::string> headers;  // Further lines, such as "Location: /", without their ends.
};

// The status line and the header lines, with the empty line that ends them.
std::string WebResponse_BuildHead(const WebResponse& response);

// Answers a request, or leaves it without any response. Runs on many connection threads at once.
using WebRouter = std::function<std::optional<WebResponse>(const WebRequest&)>;

// Given a request whose body has not been read, the refusal to send in place of reading it, or
// nothing to let it on to the router. Runs on many connection threads at once.
using WebGate = std::function<std::optional<WebResponse>(const WebRequest& head)>;

}  // namespace quorvanta
