// Takes HTTP requests apart. Includes no Windows header, so that it can be fuzzed anywhere.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webui/http/web_head_scanner.h"

namespace quorvanta {

enum class WebMethod { Other = 0, Get = 1, Post = 3, Options = 4, Put = 5 };

struct WebRequest {
  // By lower-case name. Null when the request has no such header.
  const std::string* FindHeader(std::string_view name) const;

  WebMethod method = WebMethod::Other;
  std::string path;                                         // As it was sent, with its query.
  std::map<std::string, std::string, std::less<>> headers;  // A repeated name has its last value.
  std::vector<std::pair<std::string, std::string>> query;   // Only the values are decoded.
  std::string body;
};

// The request line and the header lines. Any text gives a request, if a meaningless one.
WebRequest WebRequest_ParseHead(std::string_view head);

// The announced length of the body. 0 when it is absent, negative or not a number.
size_t WebRequest_GetContentLength(const WebRequest& request);

// Cuts the bytes of one connection into requests, however they are spread over receives. Of the
// cookies it keeps only those that `kept` names. Belongs to one thread.
class WebRequestReader {
 public:
  explicit WebRequestReader(const WebHeadLimits& limits = {}, WebCookieFilter kept = {})
      : scanner_(limits, std::move(kept)) {}

  void Append(std::string_view bytes) { input_ += bytes; }

  // The head of the next request, once all of it has arrived, and until its body has too. Null
  // before, and for a head that is too large.
  const WebRequest* Head();

  // True once the head that is coming is larger than the limits allow. It never comes.
  bool HeadIsTooLarge() const { return !awaiting_body_ && scanner_.IsTooLarge(input_); }

  // The next request, once all of it has arrived.
  std::optional<WebRequest> Next();

  // True between requests: no part of one has arrived.
  bool IsIdle() const { return input_.empty() && !awaiting_body_; }

  // True while part of a head has arrived, and not its end.
  bool IsInHead() const { return !input_.empty() && !awaiting_body_; }

  // How much of an unfinished head or body is held.
  size_t BufferedBytes() const { return input_.size(); }

 private:
  std::optional<WebRequest> TakeHead();

  std::string input_;
  WebHeadScanner scanner_;  // Of the head that begins `input_`, when no body is awaited.
  std::optional<WebRequest> awaiting_body_;
};

}  // namespace quorvanta
