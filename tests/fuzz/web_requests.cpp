// The request parser of the local web server, and its check of where a request comes from.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/text/ascii.h"
#include "tests/fuzz/checks.h"
#include "webui/http/request_origin.h"
#include "webui/http/web_request.h"

namespace quorvanta::test {
namespace {

constexpr uint16_t kPort = 8080;

// What a connection makes of its bytes.
struct Outcome {
  std::vector<WebRequest> requests;
  // Bytes left in the reader once no further request can be taken from them.
  size_t buffered;
  bool idle;
};

// Keeps the cookies whose names begin with "k", as the server keeps its keys.
bool IsKeyCookie(std::string_view name, std::string_view) { return name.starts_with('k'); }

// Requests are drained after each piece, because one piece may complete several of them.
Outcome ReceiveInPieces(std::string_view bytes, size_t piece_size, WebCookieFilter kept = {}) {
  WebRequestReader reader({}, std::move(kept));
  std::vector<WebRequest> requests;
  for (size_t at = 0; at < bytes.size(); at += piece_size) {
    reader.Append(bytes.substr(at, piece_size));
    while (std::optional<WebRequest> request = reader.Next()) requests.push_back(*request);
  }
  return {std::move(requests), reader.BufferedBytes(), reader.IsIdle()};
}

// The tuple holds references, so comparing copies nothing, but the request must outlive it.
auto PartsOf(const WebRequest& request) {
  return std::tie(request.method, request.path, request.headers, request.query, request.body);
}

// The leftover count and the idle state matter too, since they affect how later bytes would be
// handled.
bool AreSame(const Outcome& a, const Outcome& b) {
  return a.buffered == b.buffered && a.idle == b.idle &&
         std::ranges::equal(a.requests, b.requests, {}, PartsOf, PartsOf);
}

// An empty text passes, as it is found at the start of any input.
bool IsOneLineOf(std::string_view text, std::string_view bytes) {
  return Before(text, "\r\n") == text && bytes.find(text) != std::string_view::npos;
}

void CheckRequest(const WebRequest& request, std::string_view bytes) {
  REQUIRE(IsOneLineOf(request.path, bytes) && Before(request.path, " ") == request.path);
  for (const auto& [name, value] : request.headers) {
    REQUIRE(name == LowerCased(name) && IsOneLineOf(value, bytes));
  }
  for (const auto& [name, value] : request.query) {
    // The name must occur in the path as it stands, while the value is held only to being shorter
    // than the path.
    REQUIRE(IsOneLineOf(name, request.path) && value.size() < request.path.size());
  }
  REQUIRE(request.body.size() == WebRequest_GetContentLength(request));
  REQUIRE(bytes.find(request.body) != std::string_view::npos);
}

bool IsLoopbackName(std::string_view name) {
  return name == "localhost" || name == "127.0.0.1" || name == "[::1]";
}

// These two read from the right, where the server reads from the left.
bool IsLoopbackHost(std::string_view host) {
  // The whole host is tried first, because the last colon of a bare [::1] lies inside the
  // brackets. Without a colon, both parts are the whole host, which cannot be a loopback name and
  // all digits at once.
  const size_t colon = host.rfind(':');
  return IsLoopbackName(host) ||
         (IsLoopbackName(host.substr(0, colon)) && IsDigits(host.substr(colon + 1)));
}

bool IsOwnOrigin(std::string_view origin) {
  constexpr std::string_view kScheme = "http://";
  const std::string port = ":" + std::to_string(kPort);
  if (!origin.ends_with(port)) return false;
  origin.remove_suffix(port.size());
  return origin.starts_with(kScheme) && IsLoopbackName(origin.substr(kScheme.size()));
}

void CheckOrigin(const WebRequest& request) {
  // An absent header counts as good, and a present one is trimmed on the right and lowercased
  // before it is judged.
  const auto absent_or = [&](std::string_view header, bool (*is_good)(std::string_view)) {
    const std::string* const value = request.FindHeader(header);
    return !value || is_good(LowerCased(TrimmedRight(*value)));
  };
  // The two sides must always be opposites: a request is foreign exactly when at least one of the
  // two headers is bad.
  REQUIRE(IsFromForeignPage(request, kPort) !=
          (absent_or("host", IsLoopbackHost) && absent_or("origin", IsOwnOrigin)));
}

// Nothing that a page can put in front of its browser's Origin header hides that header.
void CheckOriginCannotBeHidden(const std::string& text) {
  // The text may bring its own line breaks and headers, even another Origin, and the request must
  // still count as foreign.
  const std::string head = "POST /" + text + "\r\nOrigin: http://evil.test";
  REQUIRE(IsFromForeignPage(WebRequest_ParseHead(head), kPort));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(AsText({data, size}));
  // An empty input gives a piece size of 0, which is harmless because the loop then never runs.
  const Outcome at_once = ReceiveInPieces(bytes, size);
  const Outcome filtered = ReceiveInPieces(bytes, size, IsKeyCookie);
  // Single bytes split the input at every possible place, and the other size makes at most three
  // pieces. Adding 1 keeps it from being 0.
  for (const size_t piece_size : {size_t{1}, size / 3 + 1}) {
    REQUIRE(AreSame(ReceiveInPieces(bytes, piece_size), at_once));
    REQUIRE(AreSame(ReceiveInPieces(bytes, piece_size, IsKeyCookie), filtered));
  }
  for (const WebRequest& request : at_once.requests) {
    CheckRequest(request, bytes);
    CheckOrigin(request);
  }

  // Building the request directly lets the whole input serve as one header value, even where the
  // reader would never yield a request from it. The other header is absent, so the one under test
  // decides alone.
  CheckOrigin({.headers = {{"host", bytes}}});
  CheckOrigin({.headers = {{"origin", bytes}}});
  CheckOriginCannotBeHidden(bytes);
  return 0;
}

}  // namespace quorvanta::test
