#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace quorvanta {

// Fills a fixed buffer with as much of the text as leaves room for a zero byte, and then zeros.
constexpr void CopyToBuffer(std::string_view text, std::span<char> buffer) {
  std::ranges::fill(buffer, '\0');
  if (!buffer.empty()) text.copy(buffer.data(), buffer.size() - 1);
}

}  // namespace quorvanta
