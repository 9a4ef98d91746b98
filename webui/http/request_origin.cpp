/*
 * Tells by the Host and Origin headers whether a request belongs to another site's page.
 */
#include "webui/http/request_origin.h"

#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

constexpr std::string_view kLoopbackNames[] = {"localhost", "127.0.0.1", "[::1]"};
constexpr std::string_view kScheme = "http://";
constexpr std::string_view kSchemePort = "80";

// The digits of the port of "name" or "name:port". Nothing when it is not a loopback name.
std::optional<std::string_view> LoopbackPort(std::string_view authority) {
  for (const std::string_view name : kLoopbackNames) {
    if (!StartsWithNoCase(authority, name)) continue;
    // "localhost:5123" leaves ":5123" and gives "5123"; "localhost.example" leaves ".example",
    // which is neither empty nor a port, and gives nothing.
    const std::string_view rest = TrimmedRight(authority.substr(name.size()));
    if (rest.empty()) return kSchemePort;
    if (rest.starts_with(':') && IsDigits(rest.substr(1))) return rest.substr(1);
  }
  return std::nullopt;
}

bool IsOwnOrigin(std::string_view origin, uint16_t port) {
  return StartsWithNoCase(origin, kScheme) &&
         LoopbackPort(origin.substr(kScheme.size())) == std::to_string(port);
}

}  // namespace

bool IsFromForeignPage(const WebRequest& request, uint16_t port) {
  const std::string* const host = request.FindHeader("host");
  const std::string* const origin = request.FindHeader("origin");
  // Host may name any port, but Origin must match this one.
  return (host && !LoopbackPort(*host)) || (origin && !IsOwnOrigin(*origin, port));
}

}  // namespace quorvanta
