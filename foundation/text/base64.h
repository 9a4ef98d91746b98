#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvanta {

// In the standard alphabet of RFC 4648, padded, on one line.
std::string Base64Encoded(std::string_view bytes);

// Reads the two alphabets of RFC 4648, padded or not. It refuses nothing: the top bit of a
// character is ignored, and a character outside the alphabet counts as padding.
class Base64 {
 public:
  enum class Alphabet { Standard, UrlSafe };

  using Quad = std::array<uint8_t, 4>;  // Of six bits each.
  using Triple = std::array<uint8_t, 3>;

  static std::vector<uint8_t> Decode(Alphabet alphabet, std::string_view text);
  static std::string DecodeText(Alphabet alphabet, std::string_view text);

  static Triple DecodeQuad(const Quad& quad);

  // Also tells how many of the bytes are not 0xFF.
  static int DecodeQuadCounted(const Quad& quad, Triple& bytes);
};

}  // namespace quorvanta
