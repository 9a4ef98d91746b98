// Values made safe for HTML and JSON.
#include "foundation/value/value_escapes.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/string_printf.h"
#include "foundation/text/utf8.h"
#include "foundation/value/zarn_lib_value.h"

namespace quorvanta {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kFirstBeyondAscii = 0x80;

constexpr bool IsPrintableAscii(uint8_t byte) {
  return byte >= kFirstPrintable && byte < kFirstBeyondAscii;
}

void AppendUnchanged(std::string& out, uint8_t byte) { out += static_cast<char>(byte); }

// Control characters, which have no place in a document, become dots.
void AppendLatin1AsUtf8(std::string& out, uint8_t byte) {
  constexpr uint8_t kAnsiCurlyApostrophe = 0x92;
  constexpr uint8_t kFirstLatin1Printable = 0xA0;
  if (IsPrintableAscii(byte) || byte == '\t' || byte == '\n' || byte == '\r') {
    out += static_cast<char>(byte);
  } else if (byte >= kFirstLatin1Printable) {
    out += static_cast<char>(0xC0 | byte >> 6);
    out += static_cast<char>(0x80 | (byte & 0x3F));
  } else {
    out += byte == kAnsiCurlyApostrophe ? '\'' : '.';
  }
}

std::string EscapeHtml(std::string_view text, void (*append_other)(std::string&, uint8_t)) {
  std::string out;
  out.reserve(text.size());
  for (const uint8_t byte : AsBytes(text)) {
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        append_other(out, byte);
    }
  }
  return out;
}

void AppendJsonByte(std::string& out, uint8_t byte) {
  constexpr std::string_view kEscaped = "\b\t\n\f\r\"/\\";
  constexpr std::string_view kLetters = "btnfr\"/\\";
  if (const size_t at = kEscaped.find(static_cast<char>(byte)); at != std::string_view::npos) {
    out += {'\\', kLetters[at]};
  } else if (IsPrintableAscii(byte)) {
    out += static_cast<char>(byte);
  } else {
    ZarnLibValue_JsonEscapeByte(out, byte);
  }
}

// Bytes that are not UTF-8 are read as ISO 8859-1. A text that needs no other escape keeps its
// slashes too.
std::string QuoteJson(std::string_view text) {
  const auto is_plain = [](uint8_t byte) {
    return IsPrintableAscii(byte) && byte != '"' && byte != '\\';
  };
  std::string out = "\"";
  if (std::ranges::all_of(text, is_plain)) return out.append(text) + '"';

  while (!text.empty()) {
    const Utf8Sequence sequence = TakeUtf8Sequence(text);
    if (sequence.well_formed && sequence.bytes.size() > 1) {
      out += sequence.bytes;
    } else {
      for (const uint8_t byte : sequence.bytes) AppendJsonByte(out, byte);
    }
  }
  return out + '"';
}

ZarnLibValue TextValue(std::string_view text, ValueSubtype subtype) {
  ZarnLibValue value;
  value.SetText(text, subtype);
  return value;
}

}  // namespace

void ZarnLibValue_JsonEscapeByte(std::string& out, uint8_t byte) {
  out += StringPrintf("\\u00%2.2X", byte);
}

ZarnLibValue ZarnLibValue::HtmlEscape() const {
  if (HoldsQuantity()) return TextValue(FormatText(), ValueSubtype::RawText);
  return TextValue(EscapeHtml(FormatText(), AppendUnchanged), ValueSubtype::Text);
}

ZarnLibValue ZarnLibValue::HtmlEscapeToUtf8() const {
  if (HoldsQuantity()) return HtmlEscape();
  return TextValue(EscapeHtml(FormatText(), AppendLatin1AsUtf8), ValueSubtype::Text);
}

ZarnLibValue ZarnLibValue::JsonEncode() const {
  if (!HoldsQuantity()) return TextValue(QuoteJson(FormatText()), ValueSubtype::RawText);
  return TextValue(std::isfinite(AsDouble()) ? FormatText() : "null", ValueSubtype::RawText);
}

bool ZarnLibValue::IsValidUtf8(size_t* first_bad_byte) const {
  const size_t good_bytes = WellFormedUtf8Prefix(GetText()).size();
  if (good_bytes < size_ && first_bad_byte) *first_bad_byte = good_bytes;
  return good_bytes == size_;
}

}  // namespace quorvanta
