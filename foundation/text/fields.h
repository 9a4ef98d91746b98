// A text as fields, numbered from 0. Any one of the `separators` ends a field, so two in a row
// enclose an empty one. An empty text has no fields, and none follows a separator at the very end.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "foundation/text/ascii.h"

namespace quorvanta {

// The text behind the first `count` fields and their separators; empty for a negative count.
constexpr std::string_view AfterFields(std::string_view text, int count,
                                       std::string_view separators) {
  if (count < 0) return {};
  for (; count > 0 && !text.empty(); --count) text = After(text, separators);
  return text;
}

constexpr std::optional<std::string_view> FieldAt(std::string_view text, int index,
                                                  std::string_view separators) {
  const std::string_view rest = AfterFields(text, index, separators);
  if (rest.empty()) return std::nullopt;
  return Before(rest, separators);
}

inline std::vector<std::string_view> SplitFields(std::string_view text,
                                                 std::string_view separators) {
  std::vector<std::string_view> fields;
  while (!text.empty()) fields.push_back(TakeField(text, separators));
  return fields;
}

}  // namespace quorvanta
