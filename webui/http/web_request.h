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

// Cuts the bytes of one connection into requests, however they are spread over receives. Belongs
// to one thread.
class WebRequestReader {
 public:
  void Append(std::string_view bytes) { input_ += bytes; }

  // The head of the next request, once all of it has arrived, and until its body has too. Null
  // before.
  const WebRequest* Head();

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
  size_t searched_ = 0;  // No head ends in so many bytes, so a huge one is not searched again.
  std::optional<WebRequest> awaiting_body_;
};

}  // namespace quorvanta
