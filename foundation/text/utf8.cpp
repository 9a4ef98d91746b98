#include "foundation/text/utf8.h"

#include <algorithm>
#include <cstdint>

namespace quorvanta {
namespace {

struct ByteRange {
  uint8_t first;
  uint8_t last;

  constexpr bool Holds(uint8_t byte) const { return byte >= first && byte <= last; }
};

constexpr ByteRange kContinuation{0x80, 0xBF};

struct Form {
  ByteRange lead;
  ByteRange second;
  size_t length;
};

// The well-formed sequences (the Unicode Standard, table 3-7).
constexpr Form kForms[] = {
    {{0x00, 0x7F}, {}, 1},           {{0xC2, 0xDF}, kContinuation, 2},
    {{0xE0, 0xE0}, {0xA0, 0xBF}, 3}, {{0xE1, 0xEC}, kContinuation, 3},
    {{0xED, 0xED}, {0x80, 0x9F}, 3}, {{0xEE, 0xEF}, kContinuation, 3},
    {{0xF0, 0xF0}, {0x90, 0xBF}, 4}, {{0xF1, 0xF3}, kContinuation, 4},
    {{0xF4, 0xF4}, {0x80, 0x8F}, 4},
};

Utf8Sequence FirstSequence(std::string_view text) {
  for (const Form& form : kForms) {
    if (!form.lead.Holds(text[0])) continue;
    size_t length = 1;
    while (length < std::min(form.length, text.size()) &&
           (length == 1 ? form.second : kContinuation).Holds(text[length])) {
      ++length;
    }
    return {text.substr(0, length), length == form.length};
  }
  return {text.substr(0, 1), false};
}

}  // namespace

Utf8Sequence TakeUtf8Sequence(std::string_view& text) {
  const Utf8Sequence sequence = FirstSequence(text);
  text.remove_prefix(sequence.bytes.size());
  return sequence;
}

std::string_view WellFormedUtf8Prefix(std::string_view text) {
  size_t length = 0;
  for (std::string_view rest = text; !rest.empty() && TakeUtf8Sequence(rest).well_formed;) {
    length = text.size() - rest.size();
  }
  return text.substr(0, length);
}

}  // namespace quorvanta
