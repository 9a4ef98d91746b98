#include "foundation/text/base32.h"

#include <cstdint>

#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

constexpr std::string_view kCompactAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ346789";
constexpr int kBitsPerCharacter = 5;
constexpr int kBitsPerByte = 8;

// Looks at the low five bits only.
char IdentifierCharacter(uint32_t bits) {
  return kIdentifierAlphabet[bits % kIdentifierAlphabet.size()];
}

}  // namespace

std::string UniqueId_Base32Encode(ByteSpan bytes) {
  std::string text;
  uint32_t bits = 0;
  int bit_count = 0;
  for (const uint8_t byte : bytes) {
    bits = bits << kBitsPerByte | byte;
    for (bit_count += kBitsPerByte; bit_count >= kBitsPerCharacter;) {
      bit_count -= kBitsPerCharacter;
      text += IdentifierCharacter(bits >> bit_count);
    }
  }
  if (bit_count > 0) text += IdentifierCharacter(bits << (kBitsPerCharacter - bit_count));
  return text;
}

std::string DecodeIdentifierText(std::string_view text) {
  std::string bytes;
  size_t bits = 0;
  int bit_count = 0;
  for (const char c : text) {
    const size_t digit = kIdentifierAlphabet.find(c);
    bits = bits << kBitsPerCharacter | (digit == std::string_view::npos ? 0 : digit);
    bit_count += kBitsPerCharacter;
    if (bit_count >= kBitsPerByte) {
      bit_count -= kBitsPerByte;
      bytes += static_cast<char>(bits >> bit_count);
    }
  }
  return bytes;
}

std::string RSText_NumberToBase32(std::string_view digits) {
  auto number = static_cast<uint32_t>(LeadingInt64(digits));
  std::string text;
  do {
    text.insert(text.begin(), kCompactAlphabet[number % kCompactAlphabet.size()]);
    number >>= kBitsPerCharacter;
  } while (number != 0);
  return text;
}

std::string RSText_DigitPairsToBase32(std::string_view digits) {
  constexpr size_t kMaxPairs = 10;
  std::string text;
  for (; digits.size() >= 2 && text.size() < kMaxPairs; digits.remove_prefix(2)) {
    const auto pair = static_cast<size_t>(LeadingInt(digits.substr(0, 2)));
    text += pair < kCompactAlphabet.size() ? kCompactAlphabet[pair] : '?';
  }
  return text;
}

}  // namespace quorvanta
