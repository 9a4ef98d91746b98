#include "protocol/transport/zarn_lib_proxy.h"

#include <cstdio>
#include <utility>

#include "foundation/text/code_page.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

constexpr wchar_t kUserAgent[] = L"Quorvanta QueryExchangeServerDescriptor";
constexpr wchar_t kProxyPath[] = L"/OpenApi2/Proxyb/";
constexpr wchar_t kMediaType[] = L"application/vnd.quorvanta.zarn";

// A table of a million rows of three columns is some 45 MB, and a healthy server sends it in
// seconds. The cap leaves room for ten times that; a slow line may take as long as it keeps pace.
constexpr size_t kLargestReply = 512 * 1024 * 1024;

HttpResponse Post(const ZarnLibProxy& proxy, ZarnPacket packet, bool want_headers) {
  std::optional<HttpConnection> connection = HttpConnection::Open(
      {.user_agent = kUserAgent, .timeouts = proxy.timeouts},
      {.host = WidenBytes(proxy.host), .port = proxy.port, .https = proxy.https});
  if (!connection) return {};

  HttpRequest request{.verb = L"POST",
                      .target = kProxyPath + WidenBytes(VerbOf(packet)),
                      .accept = kMediaType,
                      .body = AsText(packet),
                      .want_raw_headers = want_headers,
                      .largest_response_body = kLargestReply,
                      .whole_within = kLongestSteadyReply,
                      .pace = kSteadyReplyPace};
  for (const std::string& line : proxy.header_lines) request.headers.push_back(WidenBytes(line));
  request.headers.push_back(std::wstring(L"Content-Type: ") + kMediaType);
  return connection->Exchange(request);
}

}  // namespace

int ZarnLibProxy::Transact(ZarnLibClient& client, ZarnLibRequestResult* result,
                           QueryExchangeArea* area) const {
  if (kind == ProxyKind::Function && exchange) return exchange(*this, client, result, area);
  if (kind != ProxyKind::HttpPost) return 0;

  HttpResponse response = Post(*this, client.GetTxBuffer(), result != nullptr);
  if (!response.complete) std::printf("Error %d has occurred.\n", static_cast<int>(GetLastError()));
  if (result) {
    result->http_status = response.status;
    if (response.status != 0) result->response_headers = std::move(response.raw_headers);
  }
  // A body that broke off is kept: its length word gives it away.
  if (!response.body.empty()) client.AdoptRxBuffer(std::move(response.body));
  return response.status;
}

}  // namespace quorvanta
