#include "foundation/text/normalise.h"

#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string Collapsed(std::string_view text, const NormaliseOptions& options) {
  std::string result;
  for (const char c : text) {
    if (IsBlank(c)) {
      const bool repeated = !result.empty() && IsBlank(result.back());
      if (!options.drop_blanks && !(options.collapse_blanks && repeated)) result += c;
    } else if (IsLineEnd(c) && options.collapse_line_ends) {
      if (!result.ends_with('\n')) result += '\n';
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

std::string Normalised(std::string_view text, const NormaliseOptions& options) {
  bool trimmed = false;
  while (options.trim_left && !text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
    trimmed = true;
  }
  std::string result = Collapsed(text, options);
  if (options.trim_right && result.size() > 1) {
    result.resize(TrimmedRight(result).size());
    trimmed = true;
  }
  return result.empty() && trimmed && !options.allow_empty ? " " : result;
}

}  // namespace quorvanta
