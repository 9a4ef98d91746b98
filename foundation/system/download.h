// Fetching one URL. Every call has a session of its own, so any thread may call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/json.h"

namespace quorvanta {

// What stands in for an HTTP status when there is none.
inline constexpr int kDownloadFailed = 0;  // No response, or one whose body did not come whole.
inline constexpr int kDownloadBadUrl = -1;

struct DownloadOptions {
  std::string user_agent;            // Empty for our own.
  std::vector<std::string> headers;  // Whole lines, without their line ends.
  // Receives {"httpstatus": 200, "headersraw": [lines], "headers": {lower-case name: value}}, the
  // headers only when there is a response. A bad URL leaves an empty object.
  JsonDocument* description = nullptr;
};

struct Download {
  int status = kDownloadFailed;
  std::string body;  // Always whole: empty when the download failed.
};

// A GET through the system's proxy, which blocks until the response is there. "https" and port 443
// both mean TLS with the certificate checked.
Download RSGeneral_DownloadURL_Direct(std::string_view url, const DownloadOptions& options = {});

// By the C library's current locale. Empty for a text that is not valid in it.
std::wstring RSGeneral_ToWide(std::string_view text);

}  // namespace quorvanta
