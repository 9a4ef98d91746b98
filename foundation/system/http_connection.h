// The one HTTP client, over WinHTTP: under downloads, the proxy route and pinboards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/system/clock.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta {

struct HttpEndpoint {
  std::wstring host;
  uint16_t port = 0;   // 0 is the scheme's own port.
  bool https = false;  // Port 443 means TLS even without it.
};

struct HttpUrl {
  HttpEndpoint endpoint;
  std::wstring target;  // The path and the query.
};

// Nothing, with the reason in GetLastError, for anything but an "http" or "https" URL.
std::optional<HttpUrl> ParseHttpUrl(const std::wstring& url);

// Zero means no limit.
struct HttpTimeouts {
  Milliseconds resolve, connect, send, receive;
};

struct HttpSessionOptions {
  std::wstring user_agent;
  bool use_system_proxy = true;
  std::optional<HttpTimeouts> timeouts;  // WinHTTP's own when absent.
};

// The pace below which a reply that may be large is given up as if none had come. The system's own
// wait for a read runs on real time and is met by a byte a minute, so this is told by the tick
// clock, between reads. The longest silence allowed is the session's own receive time-out.
struct HttpPace {
  Milliseconds grace;               // From the response's headers, before the rate is held to:
  uint32_t least_bytes_per_second;  // the average since the headers.
};

// Tables over the proxy route and downloads, which run to tens of megabytes and may come over a
// slow line: given up when the server stops, or sends so slowly that it would hold a call for
// hours, and after `kLongestSteadyReply` in any case.
inline constexpr HttpPace kSteadyReplyPace{.grace = std::chrono::minutes(2),
                                           .least_bytes_per_second = 1'000};
inline constexpr Milliseconds kLongestSteadyReply = std::chrono::hours(2);

struct HttpRequest {
  const wchar_t* verb = L"GET";
  std::wstring target;
  const wchar_t* accept = nullptr;
  // Whole lines, with or without their line end. A line replaces an earlier one of its name.
  std::vector<std::wstring> headers;
  std::string_view body;
  bool want_raw_headers = false;
  size_t largest_response_body = SIZE_MAX;  // A longer one is broken off.
  // From the start of the exchange to the body's last byte, by the tick clock. A response that is
  // not whole by then is given up as if none had come. Only the session's limits hold without it.
  std::optional<Milliseconds> whole_within;
  std::optional<HttpPace> pace;  // Checked once the headers have come.
};

struct HttpResponse {
  int status = 0;            // 0 when no response arrived.
  std::wstring raw_headers;  // The status line and the header lines, when they were asked for.
  std::string body;
  bool complete = false;   // False when the body broke off or is shorter than it was announced.
  bool too_large = false;  // The body is, or was announced, longer than the request allows.
};

constexpr bool IsHttpSuccess(int status) { return status >= 200 && status <= 299; }

// A session with one server, which keeps its socket between exchanges. TLS certificates are always
// checked. Used by one thread at a time.
class HttpConnection {
 public:
  // Nothing is sent yet, so a server that is down shows only in Exchange.
  static std::optional<HttpConnection> Open(const HttpSessionOptions& options,
                                            const HttpEndpoint& endpoint);

  // Blocks until the whole response is there, or the request's time is up.
  HttpResponse Exchange(const HttpRequest& request);

 private:
  static void CloseInternetHandle(void* handle);
  using InternetHandle = UniqueResource<void*, CloseInternetHandle>;

  HttpConnection() = default;

  InternetHandle session_;
  InternetHandle connection_;
  bool tls_ = false;
  std::optional<HttpTimeouts> timeouts_;
};

}  // namespace quorvanta
