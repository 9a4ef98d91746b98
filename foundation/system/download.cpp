#include "foundation/system/download.h"

#include <cstdio>
#include <cwchar>
#include <map>
#include <tuple>

#include "foundation/system/http_connection.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

constexpr std::string_view kDefaultUserAgent = "Quorvanta-Agent/1.8";
constexpr size_t kMostHeaderLines = 9600;

// What is fetched is a build of the add-in, pages and reference data: a few megabytes at most,
// which may come over a slow line for as long as they keep pace.
constexpr size_t kLargestBody = 256 * 1024 * 1024;

HttpResponse Get(const HttpUrl& url, const DownloadOptions& options) {
  const std::string_view user_agent =
      options.user_agent.empty() ? kDefaultUserAgent : options.user_agent;
  // WinHTTP's own time-outs, whose 30 s of receiving are also the longest silence of the body.
  std::optional<HttpConnection> connection =
      HttpConnection::Open({.user_agent = RSGeneral_ToWide(user_agent)}, url.endpoint);
  if (!connection) return {};

  HttpRequest request{.target = url.target,
                      .want_raw_headers = options.description != nullptr,
                      .largest_response_body = kLargestBody,
                      .whole_within = kLongestSteadyReply,
                      .pace = kSteadyReplyPace};
  for (const std::string& line : options.headers) request.headers.push_back(RSGeneral_ToWide(line));
  return connection->Exchange(request);
}

void WriteHeaders(JsonWriter& json, std::string_view raw_headers) {
  std::map<std::string, std::string_view> by_name;
  json.StartArray("headersraw");
  for (size_t count = 0; count < kMostHeaderLines; ++count) {
    raw_headers = TrimmedLeft(raw_headers);
    if (raw_headers.empty()) break;
    const std::string_view line = TakeField(raw_headers, "\r\n");
    json.Value(line);
    by_name[LowerCased(TrimmedRight(Before(line, ":")))] = TrimmedLeft(After(line, ":"));
  }
  json.EndArray();

  json.StartObject("headers");
  for (const auto& [name, value] : by_name) json.Member(name, value);
  json.EndObject();
}

void Describe(const HttpResponse& response, JsonDocument& description) {
  JsonWriter json;
  json.StartObject();
  json.Member("httpstatus", response.status);
  if (!response.raw_headers.empty()) WriteHeaders(json, WideToAnsi(response.raw_headers));
  json.EndObject();
  std::ignore = ParseJson(json.Text(), description);  // What the writer writes always parses.
}

}  // namespace

Download RSGeneral_DownloadURL_Direct(std::string_view url, const DownloadOptions& options) {
  const std::optional<HttpUrl> parsed = ParseHttpUrl(RSGeneral_ToWide(url));
  if (!parsed) {
    std::printf("Error %u in WinHttpCrackUrl.\n", static_cast<unsigned>(GetLastError()));
    if (options.description) options.description->SetObject();
    return {.status = kDownloadBadUrl};
  }

  HttpResponse response = Get(*parsed, options);
  if (!response.complete) {
    std::printf("Error %d has occurred. @1\n", static_cast<int>(GetLastError()));
    response = {};  // Callers save what they get, and half a file must not pass for a whole one.
  }
  if (options.description) Describe(response, *options.description);
  return {response.status, std::move(response.body)};
}

std::wstring RSGeneral_ToWide(std::string_view text) {
  std::wstring wide;
  for (std::mbstate_t state{}; !text.empty();) {
    wchar_t character = 0;
    const size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
    if (length == 0) break;               // A zero byte ends the text.
    if (length > text.size()) return {};  // Both failures are told by a huge length.
    wide += character;
    text.remove_prefix(length);
  }
  return wide;
}

}  // namespace quorvanta
