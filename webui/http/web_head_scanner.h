// Looks through the head of a request as its bytes come. Includes no Windows header, so that it can
// be fuzzed anywhere.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvanta {

// How large a head may be. A browser sends every cookie of the host with each request, those that
// pages on other ports set included, so the cookies have room of their own.
struct WebHeadLimits {
  size_t head_bytes = 64 * 1024;     // Held at once: all but the cookies that are taken out.
  size_t cookie_bytes = 740 * 1024;  // Of all the cookies of a head, as they came.
  size_t cookies = 180;              // As many as a browser keeps for one host.
};

// Whether the server looks at a cookie, given its name and value without their blanks.
using WebCookieFilter = std::function<bool(std::string_view name, std::string_view value)>;

// Finds where a head ends, and takes out of its Cookie headers, as they come, each cookie that the
// server does not look at, so that a head of many cookies holds little. Belongs to one thread.
class WebHeadScanner {
 public:
  // Without a filter every cookie is kept.
  WebHeadScanner(const WebHeadLimits& limits, WebCookieFilter kept)
      : limits_(limits), kept_(std::move(kept)) {}

  // Looks at what has come of a head at the start of `input` since the last call, and takes
  // cookies out of it. The index of the "\r\n\r\n" that ends the head, once it has come.
  std::optional<size_t> Scan(std::string& input);

  // True when the head that `input` begins with is, or has come to be, larger than the limits.
  bool IsTooLarge(const std::string& input) const;

  // For the next head, which begins the input.
  void Restart();

 private:
  enum class Place { InLine, AtLineStart, InCookies, AtEnd };

  // Each steps on, and gives false when it needs more bytes.
  bool ScanLine(const std::string& input);
  bool ScanLineStart(const std::string& input);
  bool ScanCookie(std::string& input);

  bool IsKept(std::string_view cookie) const;

  WebHeadLimits limits_;
  WebCookieFilter kept_;
  Place place_ = Place::InLine;  // The request line is never a header.
  size_t scanned_ = 0;
  size_t cookie_bytes_ = 0;
  size_t cookies_ = 0;
};

}  // namespace quorvanta
