/*
 * Sends plain WinHTTP requests to a loopback port and returns the body of a 200 reply. The session
 * and connection are kept between calls, while each Fetch opens and closes its own request.
 */
#include "bench/bare_http.h"

#include <winhttp.h>

namespace quorvanta::bench {
namespace {

DWORD NumberInHeader(HINTERNET request, DWORD which) {
  // Stays 0 when the header is missing. As a status that fails the request, and as a length it
  // gives an empty reply.
  DWORD number = 0;
  DWORD size = sizeof number;
  WinHttpQueryHeaders(request, which | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &number, &size, nullptr);
  return number;
}

}  // namespace

BareHttp::BareHttp(uint16_t port)
    : session_(WinHttpOpen(L"Bench", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0)),
      connection_(WinHttpConnect(session_.Get(), L"127.0.0.1", port, 0)) {}

std::string BareHttp::Fetch(const std::wstring& target, std::string_view body) {
  const InternetHandle owner(WinHttpOpenRequest(connection_.Get(), body.empty() ? L"GET" : L"POST",
                                                target.c_str(), nullptr, nullptr, nullptr, 0));
  const HINTERNET request = owner.Get();
  const auto size = static_cast<DWORD>(body.size());
  if (!WinHttpSendRequest(request, nullptr, 0, const_cast<char*>(body.data()), size, size, 0) ||
      !WinHttpReceiveResponse(request, nullptr) ||
      NumberInHeader(request, WINHTTP_QUERY_STATUS_CODE) != HTTP_STATUS_OK) {
    return {};
  }

  const DWORD length = NumberInHeader(request, WINHTTP_QUERY_CONTENT_LENGTH);
  std::string reply(length, '\0');
  for (DWORD held = 0, read = 0; held < length; held += read) {
    // A read may bring less than asked: of 10 bytes, 6 may come first and 4 next. Reading 0 before
    // the end means the reply was cut short.
    if (!WinHttpReadData(request, &reply[held], length - held, &read) || read == 0) return {};
  }
  return reply;
}

void BareHttp::CloseInternetHandle(void* handle) { WinHttpCloseHandle(handle); }

}  // namespace quorvanta::bench
