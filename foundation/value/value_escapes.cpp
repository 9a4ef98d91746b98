// Values made safe for HTML and JSON.
#include "foundation/value/value_escapes.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/string_printf.h"
#include "foundation/value/zarn_lib_value.h"

namespace quorvanta {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kFirstBeyondAscii = 0x80;

constexpr bool IsPrintableAscii(uint8_t byte) {
  return byte >= kFirstPrintable && byte < kFirstBeyondAscii;
}

struct ByteRange {
  uint8_t first;
  uint8_t last;

  constexpr bool Holds(uint8_t byte) const { return byte >= first && byte <= last; }
};

constexpr ByteRange kContinuation{0x80, 0xBF};

// The well-formed sequences of more than one byte (the Unicode Standard, table 3-7).
constexpr struct {
  ByteRange lead;
  ByteRange second;
  size_t length;
} kUtf8Forms[] = {
    {{0xC2, 0xDF}, kContinuation, 2}, {{0xE0, 0xE0}, {0xA0, 0xBF}, 3},
    {{0xE1, 0xEC}, kContinuation, 3}, {{0xED, 0xED}, {0x80, 0x9F}, 3},
    {{0xEE, 0xEF}, kContinuation, 3}, {{0xF0, 0xF0}, {0x90, 0xBF}, 4},
    {{0xF1, 0xF3}, kContinuation, 4}, {{0xF4, 0xF4}, {0x80, 0x8F}, 4},
};

struct Utf8Sequence {
  ByteSpan bytes;  // Of one that is not well formed: those in front of the byte that broke it.
  bool well_formed;
};

// Takes at least one byte off `bytes`, which must not be empty.
Utf8Sequence TakeSequence(ByteSpan& bytes) {
  size_t length = 1;
  bool well_formed = bytes[0] < kFirstBeyondAscii;
  for (const auto& form : kUtf8Forms) {
    if (!form.lead.Holds(bytes[0])) continue;
    while (length < std::min(form.length, bytes.size()) &&
           (length == 1 ? form.second : kContinuation).Holds(bytes[length])) {
      ++length;
    }
    well_formed = length == form.length;
  }
  const Utf8Sequence sequence{bytes.first(length), well_formed};
  bytes = bytes.subspan(length);
  return sequence;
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
  ByteSpan rest = AsBytes(text);
  if (std::ranges::all_of(rest, is_plain)) return out.append(text) + '"';

  while (!rest.empty()) {
    const Utf8Sequence sequence = TakeSequence(rest);
    if (sequence.well_formed && sequence.bytes.size() > 1) {
      out += AsText(sequence.bytes);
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
  for (ByteSpan rest = GetData(); !rest.empty();) {
    const size_t offset = size_ - rest.size();
    if (TakeSequence(rest).well_formed) continue;
    if (first_bad_byte) *first_bad_byte = offset;
    return false;
  }
  return true;
}

}  // namespace quorvanta
