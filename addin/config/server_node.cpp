#include "addin/config/server_node.h"

#include "foundation/text/ascii.h"
#include "foundation/text/base64.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

using namespace std::chrono_literals;

// The receive time-out is also the longest silence within a table's reply, told by the tick clock.
constexpr HttpTimeouts kQueryTimeouts{.resolve = 0s, .connect = 60s, .send = 30s, .receive = 90s};

std::optional<HttpEndpoint> DecodeAddress(std::string_view ip) {
  const std::wstring address = Utf8ToWide(EnsureUtf8(Trimmed(ip)));
  std::optional<HttpUrl> url = ParseHttpUrl(address);
  // A second scheme in front of a bad "https://" address could send the password in the clear.
  if (!url && address.find(L"://") == address.npos) url = ParseHttpUrl(L"http://" + address);
  if (!url) return std::nullopt;
  return url->endpoint;
}

std::wstring AuthorizationHeaderOf(const NodeSettings& settings) {
  // Trying the user without the password could get the account locked.
  if (settings.user.empty() || !settings.pass.IsReadable()) return {};
  const std::string credentials = Base64Encoded(settings.user + ":" + settings.pass.Text());
  return WidenBytes("Authorization: basic " + credentials + "\r\n");
}

ZarnLibProxy ProxyFor(const HttpEndpoint& endpoint, const std::wstring& authorization_header) {
  ZarnLibProxy proxy{.kind = ProxyKind::HttpPost,
                     .host = WideToAnsi(endpoint.host),
                     .port = endpoint.port,
                     .https = endpoint.https,
                     .timeouts = kQueryTimeouts};
  if (!authorization_header.empty()) proxy.header_lines.push_back(WideToAnsi(authorization_header));
  return proxy;
}

}  // namespace

ServerNode::ServerNode(NodeSettings settings)
    : settings_(std::move(settings)), authorization_header_(AuthorizationHeaderOf(settings_)) {
  endpoint_ = DecodeAddress(settings_.ip);
  if (endpoint_) {
    proxy_ = ProxyFor(*endpoint_, authorization_header_);
  } else {
    address_error_ = GetLastError();
  }
}

}  // namespace quorvanta
