// Hashing texts eight bytes at a time, where the standard library's hash takes them in smaller
// steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/containers/spread.h"

namespace quorvanta {

// Up to eight bytes, the first lowest.
constexpr uint64_t WordOf(std::string_view bytes) {
  uint64_t word = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    word |= uint64_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
  }
  return word;
}

// Mixes the text into the hash. The last word has room in its top byte for the length of what is
// left and the text's `place` (below 32) in a list of texts, so that in a list of two texts "a" and
// "" hash apart from "" and "a".
constexpr uint64_t HashOfText(uint64_t hash, std::string_view text, size_t place = 0) {
  constexpr size_t kWord = sizeof(uint64_t);
  const auto mix = [&hash](uint64_t word) {
    hash = (hash ^ word) * kGoldenRatio64;
    hash ^= hash >> 32;
  };
  for (; text.size() >= kWord; text.remove_prefix(kWord)) mix(WordOf(text.substr(0, kWord)));
  mix(WordOf(text) | uint64_t{place << 3 | text.size()} << 56);
  return hash;
}

}  // namespace quorvanta
