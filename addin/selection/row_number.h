#pragma once

#include <optional>
#include <string_view>

#include "foundation/text/number_text.h"

namespace quorvanta {

// Worksheets count rows from 1, tables from 0. Nothing for a text that begins with no such number.
inline std::optional<size_t> RowOfNumber(std::string_view text) {
  const int32_t number = LeadingInt(text);
  return number >= 1 ? std::optional<size_t>(number - 1) : std::nullopt;
}

}  // namespace quorvanta
