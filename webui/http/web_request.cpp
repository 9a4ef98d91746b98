/*
 * Cuts requests from the buffered bytes in two steps: TakeHead parses and removes a head once the
 * scanner has found its end, then Next waits for the body of the announced length. In between, the
 * parsed head stays in awaiting_body_ and input_ begins with the body. Bytes beyond the body are
 * left for the next request.
 */
#include "webui/http/web_request.h"

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/text/url_coding.h"

namespace quorvanta {
namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";
constexpr size_t kShortestRequest = 21;

WebMethod MethodOf(std::string_view word) {
  if (word == "GET") return WebMethod::Get;
  if (word == "POST") return WebMethod::Post;
  if (word == "OPTIONS") return WebMethod::Options;
  if (word == "PUT") return WebMethod::Put;
  return WebMethod::Other;
}

std::string_view TakeLine(std::string_view& text) {
  const std::string_view line = TakeField(text, "\r\n");
  text = TrimmedLeft(text);
  return line;
}

// "/a?x=1&y=%20#z" gives x with "1" and y with a space. Repeated names all stay, in order.
void ParseQuery(WebRequest& request) {
  if (request.path.starts_with('?')) return;
  std::string_view query = Before(After(request.path, "?"), "#");
  while (!query.empty()) {
    const std::string_view item = TakeField(query, "&");
    request.query.emplace_back(Before(item, "="), UrlDecoded(After(item, "=")));
  }
}

// Moves the body from `input` into the request. False while some of it is still to come.
bool WebRequest_ReadBody(std::string& input, WebRequest& request) {
  const size_t length = WebRequest_GetContentLength(request);
  if (input.size() < length) return false;
  request.body = input.substr(0, length);
  input.erase(0, length);
  return true;
}

}  // namespace

const std::string* WebRequest::FindHeader(std::string_view name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? nullptr : &found->second;
}

WebRequest WebRequest_ParseHead(std::string_view head) {
  WebRequest request;
  std::string_view request_line = TakeLine(head);
  request.method = MethodOf(TakeField(request_line, " "));
  request.path = TakeField(request_line, " ");
  ParseQuery(request);

  while (!head.empty()) {
    const std::string_view line = TakeLine(head);
    request.headers[LowerCased(Before(line, ":"))] = TrimmedLeft(After(line, ":"));
  }
  return request;
}

size_t WebRequest_GetContentLength(const WebRequest& request) {
  const std::string* const length = request.FindHeader("content-length");
  // Raised to 0 before the cast, since -1 would become the largest size_t and the body would never
  // be complete.
  return length ? static_cast<size_t>(std::max<int64_t>(LeadingInt64(*length), 0)) : 0;
}

const WebRequest* WebRequestReader::Head() {
  if (!awaiting_body_) awaiting_body_ = TakeHead();
  return awaiting_body_ ? &*awaiting_body_ : nullptr;
}

std::optional<WebRequest> WebRequestReader::Next() {
  if (!Head()) return std::nullopt;
  if (!WebRequest_ReadBody(input_, *awaiting_body_)) return std::nullopt;
  // The exchange empties the optional; after a plain move it would still be engaged, and Head
  // would go on giving the old request.
  return std::exchange(awaiting_body_, std::nullopt);
}

std::optional<WebRequest> WebRequestReader::TakeHead() {
  const std::optional<size_t> end = scanner_.Scan(input_);
  // A head that is too large stays in the input and the scanner is not restarted, so
  // HeadIsTooLarge remains true.
  if (!end || input_.size() < kShortestRequest || scanner_.IsTooLarge(input_)) return std::nullopt;
  WebRequest request = WebRequest_ParseHead(std::string_view(input_).substr(0, *end));
  // The request holds copies, so its text can go; the scanner then counts from the new start.
  input_.erase(0, *end + kEndOfHead.size());
  scanner_.Restart();
  return request;
}

}  // namespace quorvanta
