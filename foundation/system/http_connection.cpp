#include "foundation/system/http_connection.h"

#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace quorvanta {
namespace {

using namespace std::chrono_literals;

constexpr DWORD kReadSize = 50000;

// WinHTTP's own, which hold where a session sets none.
constexpr HttpTimeouts kSystemTimeouts{.resolve = 0s, .connect = 60s, .send = 30s, .receive = 30s};
constexpr Milliseconds kSystemResponseWait = 90s;

// `response_wait` bounds the wait for the response's headers, which WinHttpSetTimeouts leaves
// alone.
void SetTimeouts(HINTERNET handle, const HttpTimeouts& limits, Milliseconds response_wait) {
  const auto limit = [](Milliseconds duration) { return static_cast<int>(duration.count()); };
  WinHttpSetTimeouts(handle, limit(limits.resolve), limit(limits.connect), limit(limits.send),
                     limit(limits.receive));
  DWORD for_headers = response_wait > 0ms ? ToTimeout(response_wait) : INFINITE;
  WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &for_headers,
                   sizeof for_headers);
}

// The time of one exchange. Each of the system's waits gives out once the exchange's own bound
// does, and between the waits the tick clock, which a test may move on, is looked at.
class ExchangeTime {
 public:
  ExchangeTime(const HttpRequest& request, const std::optional<HttpTimeouts>& session)
      : limits_(session.value_or(kSystemTimeouts)),
        response_wait_(session ? session->receive : kSystemResponseWait),
        pace_(request.pace) {
    if (pace_ && limits_.receive > 0ms) longest_silence_ = limits_.receive;
    if (request.whole_within) end_ = TickClock::now() + *request.whole_within;
  }

  // True once a bound has been passed, whichever gave out first.
  bool HasRunOut() const {
    if (given_up_) return true;
    const TickTime now = TickClock::now();
    return (end_ && now >= *end_) ||
           (longest_silence_ && headers_ && now - last_byte_ >= *longest_silence_);
  }

  // Before the request: cuts each of its waits to what is left. This and LimitRead give false, with
  // a time-out as the last error, once nothing is.
  bool LimitWaits(HINTERNET request) const {
    if (!end_) return true;
    const std::optional<Milliseconds> left = Left(*end_);
    if (!left) return false;
    const auto cut = [&](Milliseconds limit) {
      return limit > 0ms ? std::min(limit, *left) : *left;
    };
    SetTimeouts(
        request,
        {cut(limits_.resolve), cut(limits_.connect), cut(limits_.send), cut(limits_.receive)},
        cut(response_wait_));
    return true;
  }

  // The headers are the reply's first bytes: its pace is counted from them.
  void HeadersHaveCome() { headers_ = last_byte_ = TickClock::now(); }

  // Before a read: the same for the read's one wait. Under a pace, the wait is the silence that is
  // still allowed; else the system's is left alone while it is the shorter.
  bool LimitRead(HINTERNET request) const {
    std::optional<TickTime> end = end_;
    if (longest_silence_) {
      end = std::min(end.value_or(TickTime::max()), last_byte_ + *longest_silence_);
    }
    if (!end) return true;
    const std::optional<Milliseconds> left = Left(*end);
    if (!left) return false;
    if (!pace_ && limits_.receive > 0ms && limits_.receive <= *left) return true;
    DWORD receive = ToTimeout(*left);
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
    return true;
  }

  // After a wait that ended with more of the body there, `body_size` bytes of it in all: false,
  // with a time-out as the last error, when the reply has come too slowly.
  bool KeepsPace(uint64_t body_size) {
    if (!pace_) return true;
    const TickTime now = TickClock::now();
    const Milliseconds since_headers = now - *headers_;
    const bool silent = longest_silence_ && now - last_byte_ >= *longest_silence_;
    const bool slow = since_headers >= pace_->grace &&
                      body_size * 1000 < pace_->least_bytes_per_second *
                                             static_cast<uint64_t>(since_headers.count());
    last_byte_ = now;
    if (!silent && !slow) return true;
    given_up_ = true;
    SetLastError(ERROR_WINHTTP_TIMEOUT);
    return false;
  }

 private:
  static std::optional<Milliseconds> Left(TickTime end) {
    const Milliseconds left = end - TickClock::now();
    if (left > 0ms) return left;
    SetLastError(ERROR_WINHTTP_TIMEOUT);
    return std::nullopt;
  }

  std::optional<TickTime> end_;
  HttpTimeouts limits_;
  Milliseconds response_wait_;
  std::optional<HttpPace> pace_;
  std::optional<Milliseconds> longest_silence_;  // Under a pace, by the tick clock.
  std::optional<TickTime> headers_;
  TickTime last_byte_;
  bool given_up_ = false;
};

bool AddHeaders(HINTERNET request, const std::vector<std::wstring>& lines) {
  return std::ranges::all_of(lines, [request](std::wstring_view line) {
    if (line.ends_with(L"\r\n")) line.remove_suffix(2);
    return line.empty() ||
           WinHttpAddRequestHeaders(request, line.data(), static_cast<DWORD>(line.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
  });
}

bool Send(HINTERNET request, std::string_view body) {
  const auto size = static_cast<DWORD>(body.size());
  return WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            const_cast<char*>(body.data()), size, size, 0) &&
         WinHttpReceiveResponse(request, nullptr);
}

int QueryStatus(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  return static_cast<int>(status);
}

std::wstring QueryHeader(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  std::wstring text(size / sizeof(wchar_t), L'\0');
  const bool found = WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text.data(),
                                         &size, WINHTTP_NO_HEADER_INDEX);
  text.resize(found ? size / sizeof(wchar_t) : 0);
  return text;
}

// 0 when the response does not say.
uint64_t AnnouncedBodySize(HINTERNET request, int status) {
  // These never have a body. Their Content-Length is that of the body they would have had.
  if (status == HTTP_STATUS_NO_CONTENT || status == HTTP_STATUS_NOT_MODIFIED) return 0;
  return std::wcstoull(QueryHeader(request, WINHTTP_QUERY_CONTENT_LENGTH).c_str(), nullptr, 10);
}

enum class BodyEnd { Whole, BrokenOff, TooLarge };

// Each read takes what has come, so a server that sends little and often is still held to the
// exchange's time.
BodyEnd ReadBody(HINTERNET request, uint64_t announced, size_t largest, ExchangeTime& time,
                 std::string& body) {
  if (announced > largest) return BodyEnd::TooLarge;

  char piece[kReadSize];
  for (;;) {
    DWORD available = 0;
    if (!time.LimitRead(request) || !WinHttpQueryDataAvailable(request, &available)) {
      return BodyEnd::BrokenOff;
    }
    if (available == 0) break;
    if (!time.KeepsPace(body.size() + available)) return BodyEnd::BrokenOff;

    DWORD read = 0;
    if (!WinHttpReadData(request, piece, std::min(available, kReadSize), &read)) {
      std::printf("Error %u in WinHttpReadData.\n", static_cast<unsigned>(GetLastError()));
      return BodyEnd::BrokenOff;
    }
    if (read == 0) break;
    if (read > largest - body.size()) return BodyEnd::TooLarge;
    body.append(piece, read);  // Grows with what has come, never with what was announced.
  }
  // A connection that closes early can look like the end of the body.
  return body.size() >= announced ? BodyEnd::Whole : BodyEnd::BrokenOff;
}

}  // namespace

std::optional<HttpUrl> ParseHttpUrl(const std::wstring& url) {
  constexpr DWORD kPointIntoUrl = ~DWORD{0};
  URL_COMPONENTS parts{.dwStructSize = sizeof parts,
                       .dwSchemeLength = kPointIntoUrl,
                       .dwHostNameLength = kPointIntoUrl,
                       .dwUrlPathLength = kPointIntoUrl,
                       .dwExtraInfoLength = kPointIntoUrl};
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return std::nullopt;

  HttpUrl parsed{.endpoint = {.host = std::wstring(parts.lpszHostName, parts.dwHostNameLength),
                              .port = parts.nPort,
                              .https = parts.nScheme == INTERNET_SCHEME_HTTPS}};
  parsed.target.append(parts.lpszUrlPath, parts.dwUrlPathLength);
  parsed.target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  return parsed;
}

std::optional<HttpConnection> HttpConnection::Open(const HttpSessionOptions& options,
                                                   const HttpEndpoint& endpoint) {
  HttpConnection opened;
  opened.tls_ = endpoint.https || endpoint.port == INTERNET_DEFAULT_HTTPS_PORT;

  const DWORD access =
      options.use_system_proxy ? WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY;
  opened.session_.Reset(WinHttpOpen(options.user_agent.c_str(), access, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0));
  if (!opened.session_) return std::nullopt;

  opened.timeouts_ = options.timeouts;
  if (options.timeouts) {
    SetTimeouts(opened.session_.Get(), *options.timeouts, options.timeouts->receive);
  }

  opened.connection_.Reset(
      WinHttpConnect(opened.session_.Get(), endpoint.host.c_str(), endpoint.port, 0));
  if (!opened.connection_) return std::nullopt;
  return opened;
}

HttpResponse HttpConnection::Exchange(const HttpRequest& request) {
  const wchar_t* accept_types[] = {request.accept, nullptr};
  const InternetHandle handle(WinHttpOpenRequest(
      connection_.Get(), request.verb, request.target.c_str(), nullptr, WINHTTP_NO_REFERER,
      request.accept ? accept_types : WINHTTP_DEFAULT_ACCEPT_TYPES,
      tls_ ? WINHTTP_FLAG_SECURE : 0));

  ExchangeTime time(request, timeouts_);
  HttpResponse response;
  if (!handle || !AddHeaders(handle.Get(), request.headers) || !time.LimitWaits(handle.Get()) ||
      !Send(handle.Get(), request.body)) {
    return response;
  }
  time.HeadersHaveCome();
  response.status = QueryStatus(handle.Get());
  if (request.want_raw_headers) {
    response.raw_headers = QueryHeader(handle.Get(), WINHTTP_QUERY_RAW_HEADERS_CRLF);
  }
  const BodyEnd end = ReadBody(handle.Get(), AnnouncedBodySize(handle.Get(), response.status),
                               request.largest_response_body, time, response.body);
  response.complete = end == BodyEnd::Whole;
  response.too_large = end == BodyEnd::TooLarge;
  if (!response.complete && time.HasRunOut()) {
    SetLastError(ERROR_WINHTTP_TIMEOUT);
    return {};  // A server that takes too long is treated like one that is down.
  }
  return response;
}

void HttpConnection::CloseInternetHandle(void* handle) { WinHttpCloseHandle(handle); }

}  // namespace quorvanta
