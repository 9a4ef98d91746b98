#include "webui/http/web_response.h"

#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr std::string_view kNeverCache =
    "Cache-Control: no-store, no-cache, must-revalidate, max-age=0, s-maxage=0, "
    "proxy-revalidate\r\n"
    "Pragma: no-cache\r\n"
    "Expires: -1\r\n";

// A page of another site could show these in a frame, and steer the user's clicks onto them.
constexpr std::string_view kNeverFramed =
    "Content-Security-Policy: frame-ancestors 'none'\r\n"
    "X-Frame-Options: DENY\r\n";

// A browser takes nothing for a script that is not sent as one, and tells no site where a link on
// these pages came from.
constexpr std::string_view kNeverGuessedNorTold =
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n";

const char* ReasonOf(int status) {
  switch (status) {
    case kHttpOk:
      return "OK";
    case kHttpSeeOther:
      return "See Other";
    case kHttpBadRequest:
      return "Bad Request";
    case kHttpForbidden:
      return "Forbidden";
    case kHttpNotFound:
      return "Not Found";
    case kHttpHeadTooLarge:
      return "Request Header Fields Too Large";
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
  for (const std::string& line : response.headers) head.append(line).append("\r\n");
  return head.append(kNeverCache).append(kNeverFramed).append(kNeverGuessedNorTold).append("\r\n");
}

}  // namespace quorvanta
