/*
 * Finds the end of a head with a small state machine whose place, position and counts outlast a
 * call, so that bytes may come in pieces. Scan runs the step for the current place until one needs
 * more bytes or the end is found. Cookies not kept are erased from the caller's string, so the
 * index returned fits the shortened text. Restart has to come before the next head.
 */
#include "webui/http/web_head_scanner.h"

#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";
constexpr std::string_view kCookieHeader = "cookie:";  // As the parser names it: lower-cased.

}  // namespace

std::optional<size_t> WebHeadScanner::Scan(std::string& input) {
  for (bool going_on = true; going_on && place_ != Place::AtEnd && scanned_ < input.size();) {
    switch (place_) {
      case Place::InLine:
        going_on = ScanLine(input);
        break;
      case Place::AtLineStart:
        going_on = ScanLineStart(input);
        break;
      case Place::InCookies:
        going_on = ScanCookie(input);
        break;
      case Place::AtEnd:
        break;
    }
  }
  if (place_ != Place::AtEnd) return std::nullopt;
  return scanned_;
}

bool WebHeadScanner::IsTooLarge(const std::string& input) const {
  // Once the end is known, what follows it is not counted; until then all of the input is.
  const size_t held = place_ == Place::AtEnd ? scanned_ : input.size();
  return held > limits_.head_bytes || cookie_bytes_ > limits_.cookie_bytes ||
         cookies_ > limits_.cookies;
}

void WebHeadScanner::Restart() {
  place_ = Place::InLine;
  scanned_ = cookie_bytes_ = cookies_ = 0;
}

bool WebHeadScanner::ScanLine(const std::string& input) {
  const size_t end = input.find_first_of("\r\n", scanned_);
  scanned_ = end == std::string::npos ? input.size() : end;
  if (end != std::string::npos) place_ = Place::AtLineStart;
  return end != std::string::npos;
}

// The parser leaves out the blanks and line ends before a line, and the head ends at the first
// "\r\n\r\n" after its first byte.
bool WebHeadScanner::ScanLineStart(const std::string& input) {
  const std::string_view rest = std::string_view(input).substr(scanned_);
  if (scanned_ > 0 && rest.starts_with(kEndOfHead)) {
    place_ = Place::AtEnd;
    return true;
  }
  // A lone "\r\n" may be half of the head's end, so it waits; skipped as white space, it would
  // hide that end.
  if (scanned_ > 0 && kEndOfHead.starts_with(rest)) return false;
  if (IsWhiteSpace(rest.front())) {
    ++scanned_;
    return true;
  }
  if (StartsWithNoCase(rest, kCookieHeader)) {
    scanned_ += kCookieHeader.size();
    place_ = Place::InCookies;
    return true;
  }
  // "Coo" may yet become a cookie header; taken for another line, its cookies would be neither
  // counted nor filtered.
  if (rest.size() < kCookieHeader.size() && StartsWithNoCase(kCookieHeader, rest)) return false;
  place_ = Place::InLine;
  return true;
}

// What has come of a cookie that goes on is held, and counts towards the head's own limit.
bool WebHeadScanner::ScanCookie(std::string& input) {
  const size_t end = input.find_first_of(";\r\n", scanned_);
  if (end == std::string::npos) return false;
  const std::string_view cookie = std::string_view(input).substr(scanned_, end - scanned_);
  cookie_bytes_ += cookie.size() + 1;
  if (!Trimmed(cookie).empty()) ++cookies_;

  // If only b is kept, "Cookie: a=1; b=2\r\n" becomes "Cookie: b=2\r\n", yet both cookies count,
  // with 5 bytes each. The line end stays, as ScanLineStart may need it to find the head's end.
  const bool ends_line = input[end] != ';';
  const size_t taken = end - scanned_ + (ends_line ? 0 : 1);
  if (IsKept(cookie)) {
    scanned_ += taken;
  } else {
    input.erase(scanned_, taken);
  }
  if (ends_line) place_ = Place::AtLineStart;
  return true;
}

bool WebHeadScanner::IsKept(std::string_view cookie) const {
  if (!kept_) return true;
  return kept_(Trimmed(Before(cookie, "=")), Trimmed(After(cookie, "=")));
}

}  // namespace quorvanta
