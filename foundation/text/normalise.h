#pragma once

#include <string>
#include <string_view>

namespace quorvanta {

// Blanks are spaces and tabs.
struct NormaliseOptions {
  bool drop_blanks = false;
  bool collapse_blanks = false;     // Only the first of a run stays.
  bool trim_left = false;           // Blanks.
  bool trim_right = false;          // Any white space, unless it is the text's only byte.
  bool allow_empty = false;         // Without it, a text that was trimmed away becomes " ".
  bool collapse_line_ends = false;  // A run of CR and LF becomes one LF.
};

// The text with its white space tidied.
std::string Normalised(std::string_view text, const NormaliseOptions& options);

}  // namespace quorvanta
