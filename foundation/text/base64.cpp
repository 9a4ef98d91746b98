#include "foundation/text/base64.h"

#include <algorithm>
#include <optional>

namespace quorvanta {
namespace {

constexpr std::string_view kStandardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafeAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kGroupLength = std::tuple_size_v<Base64::Quad>;
constexpr size_t kGroupBytes = std::tuple_size_v<Base64::Triple>;

// One to three bytes as four characters of six bits each.
void AppendBase64Group(std::string_view group, std::string& out) {
  uint32_t bits = 0;
  for (size_t i = 0; i < kGroupBytes; ++i) {
    bits = bits << 8 | (i < group.size() ? static_cast<uint8_t>(group[i]) : 0);
  }
  for (size_t i = 0; i < kGroupLength; ++i) {
    out += i <= group.size() ? kStandardAlphabet[bits >> 6 * (kGroupLength - 1 - i) & 0x3F] : '=';
  }
}

// Nothing for padding, which a group that ends early is taken to have.
std::optional<uint8_t> DigitAt(std::string_view group, size_t index, std::string_view digits) {
  if (index >= group.size()) return std::nullopt;
  const size_t digit = digits.find(static_cast<char>(group[index] & 0x7F));
  if (digit == std::string_view::npos) return std::nullopt;
  return static_cast<uint8_t>(digit);
}

}  // namespace

std::string Base64Encoded(std::string_view bytes) {
  std::string encoded;
  encoded.reserve((bytes.size() / kGroupBytes + 1) * kGroupLength);
  for (size_t at = 0; at < bytes.size(); at += kGroupBytes) {
    AppendBase64Group(bytes.substr(at, kGroupBytes), encoded);
  }
  return encoded;
}

std::vector<uint8_t> Base64::Decode(Alphabet alphabet, std::string_view text) {
  const std::string_view digits =
      alphabet == Alphabet::UrlSafe ? kUrlSafeAlphabet : kStandardAlphabet;
  std::vector<uint8_t> bytes;
  // A lone last character is less than a byte.
  for (size_t at = 0; at + 1 < text.size(); at += kGroupLength) {
    const auto digit = [&](size_t index) { return DigitAt(text.substr(at), index, digits); };
    const Triple triple = DecodeQuad(
        {digit(0).value_or(0), digit(1).value_or(0), digit(2).value_or(0), digit(3).value_or(0)});
    const int padding = !digit(2) + !digit(3);
    bytes.insert(bytes.end(), triple.begin(), triple.end() - padding);
  }
  return bytes;
}

std::string Base64::DecodeText(Alphabet alphabet, std::string_view text) {
  const std::vector<uint8_t> bytes = Decode(alphabet, text);
  return {bytes.begin(), bytes.end()};
}

Base64::Triple Base64::DecodeQuad(const Quad& quad) {
  return {static_cast<uint8_t>(quad[0] << 2 | quad[1] >> 4),
          static_cast<uint8_t>(quad[1] << 4 | quad[2] >> 2),
          static_cast<uint8_t>(quad[2] << 6 | (quad[3] & 0x3F))};
}

int Base64::DecodeQuadCounted(const Quad& quad, Triple& bytes) {
  bytes = DecodeQuad(quad);
  return static_cast<int>(std::ranges::count_if(bytes, [](uint8_t byte) { return byte != 0xFF; }));
}

}  // namespace quorvanta
