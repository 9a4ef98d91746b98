#include "foundation/system/secret.h"

#include <array>
#include <cstdint>

#include "foundation/system/win32.h"

#include <bcrypt.h>

namespace quorvanta {
namespace {

constexpr size_t kSecretBytes = 32;
constexpr std::string_view kHexDigits = "0123456789abcdef";

}  // namespace

std::string NewSecret() {
  std::array<uint8_t, kSecretBytes> bytes{};
  if (!BCRYPT_SUCCESS(
          BCryptGenRandom(nullptr, bytes.data(), bytes.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return {};
  }
  std::string text;
  for (const uint8_t byte : bytes) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
  }
  SecureZeroMemory(bytes.data(), bytes.size());
  return text;
}

bool IsSecret(std::string_view guess, std::string_view secret) {
  if (secret.empty() || guess.size() != secret.size()) return false;
  uint8_t difference = 0;
  for (size_t at = 0; at < secret.size(); ++at) {
    difference |= static_cast<uint8_t>(guess[at] ^ secret[at]);
  }
  return difference == 0;
}

}  // namespace quorvanta
