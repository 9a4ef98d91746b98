// Telling well-formed UTF-8 from other bytes.
#pragma once

#include <string_view>

namespace quorvanta {

struct Utf8Sequence {
  std::string_view bytes;  // Of one that is not well formed: those before the byte that broke it.
  bool well_formed;
};

// Takes at least one byte off `text`, which must not be empty.
Utf8Sequence TakeUtf8Sequence(std::string_view& text);

// The start of `text` up to its first sequence that is not well formed.
std::string_view WellFormedUtf8Prefix(std::string_view text);

inline bool IsUtf8(std::string_view text) {
  return WellFormedUtf8Prefix(text).size() == text.size();
}

}  // namespace quorvanta
