// The MD5 digest of RFC 1321. It names and compares things here; it protects nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvanta {

inline constexpr size_t kMD5BlockSize = 64;

using MD5State = std::array<uint32_t, 4>;
using MD5Digest = std::array<uint8_t, 16>;

// One digest in the making. Belongs to one thread.
struct MD5Context {
  MD5State state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  uint64_t byte_count = 0;
  std::array<uint8_t, kMD5BlockSize> block{};
  MD5Digest digest{};
  bool finalised = false;
};

// Starts afresh. A new context has started already.
MD5Context& MD5_Init(MD5Context& context);

// Ignored once the context is finalised.
void MD5_Update(MD5Context& context, std::span<const uint8_t> bytes);
void MD5_Update(MD5Context& context, std::string_view bytes);

void MD5_Transform(MD5State& state, std::span<const uint8_t, kMD5BlockSize> block);

// Fills in the digest. A second call does nothing.
void MD5_Final(MD5Context& context);

// 32 lower-case hexadecimal digits; empty until the context is finalised.
std::string MD5_HexDigest(const MD5Context& context);

// The digest of a whole message.
MD5Digest MD5Of(std::string_view bytes);

}  // namespace quorvanta
