// The global id of a table: 32 bytes, read as eight words. The first seven name the table, and the
// last tells the editions of its data apart.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "protocol/packet/wire_format.h"

namespace quorvanta {

using TableIdWords = std::array<int32_t, 8>;

constexpr TableIdWords WordsOf(const Fixed32& id) { return std::bit_cast<TableIdWords>(id); }

// The word that no real id has 0 in.
constexpr int32_t MarkOf(const Fixed32& id) { return WordsOf(id)[2]; }

// Nothing unless the bytes are exactly as many as an id has.
inline std::optional<Fixed32> TableIdIn(ByteSpan bytes) {
  Fixed32 id;
  if (bytes.size() != id.size()) return std::nullopt;
  std::ranges::copy(bytes, id.begin());
  return id;
}

}  // namespace quorvanta
