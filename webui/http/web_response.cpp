#include "webui/http/web_response.h"

#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr std::string_view kNeverCache =
    "Cache-Control: no-store, no-cache, must-revalidate, max-age=0, s-maxage=0, "
    "proxy-revalidate\r\n"
    "Pragma: no-cache\r\n"
    "Expires: -1\r\n";

const char* ReasonOf(int status) {
  switch (status) {
    case kHttpOk:
      return "OK";
    case kHttpBadRequest:
      return "Bad Request";
    case kHttpNotFound:
      return "Not Found";
    default:
      return "Hmmm";
  }
}

}  // namespace

std::string WebResponse_BuildHead(const WebResponse& response) {
  const int status = response.status > 0 ? response.status : kHttpOk;
  // The connection stays open, so only the length tells a client that an empty body is complete.
  std::string head = StringPrintf("HTTP/1.1 %d %s\r\nContent-Length: %zu\r\n", status,
                                  ReasonOf(status), response.body.size());
  if (!response.body.empty()) {
    const std::string& type = response.content_type;
    head += StringPrintf("Content-Type: %s\r\n", type.empty() ? "application/json" : type.c_str());
  }
  return head.append(kNeverCache).append("\r\n");
}

}  // namespace quorvanta
