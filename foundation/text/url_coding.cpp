#include "foundation/text/url_coding.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "foundation/text/ascii.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr size_t kEscapeDigits = 2;

std::optional<char> HexByte(std::string_view digits) {
  const char* const end = digits.data() + digits.size();
  uint8_t byte = 0;
  if (std::from_chars(digits.data(), end, byte, 16).ptr != end) return std::nullopt;
  return static_cast<char>(byte);
}

// Takes what belongs to a '%' off the text behind it, and gives the byte that they stand for.
char TakeEscape(std::string_view& rest) {
  if (rest.starts_with('%')) {
    rest.remove_prefix(1);
  } else if (rest.size() < kEscapeDigits) {
    rest = {};
  } else if (const std::optional<char> byte = HexByte(rest.substr(0, kEscapeDigits))) {
    rest.remove_prefix(kEscapeDigits);
    return *byte;
  }
  return '%';
}

}  // namespace

void Url_PercentEncode(std::string& out, std::string_view text) {
  constexpr std::string_view kUnreservedMarks = "-_.~";
  for (const char c : text) {
    if (IsLetter(c) || IsDigit(c) || kUnreservedMarks.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += StringPrintf("%%%02x", static_cast<uint8_t>(c));
    }
  }
}

std::string UrlDecoded(std::string_view text) {
  std::string decoded;
  while (!text.empty()) {
    const char c = text.front();
    text.remove_prefix(1);
    if (c == '%') {
      decoded += TakeEscape(text);
    } else {
      decoded += c == '+' ? ' ' : c;
    }
  }
  return decoded;
}

}  // namespace quorvanta
