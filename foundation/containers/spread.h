// Placing hashes and keys in tables whose size is a power of two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace quorvanta {

// 2^64 divided by the golden ratio. Multiplied by it, values that differ in any bit differ in the
// top bits.
inline constexpr uint64_t kGoldenRatio64 = 0x9E37'79B9'7F4A'7C15;

// One of 2^bits places, for bits from 1 to 63: the top bits of the value times kGoldenRatio64. So
// values whose low bits vary little, such as addresses or ids that follow one another, land apart.
constexpr size_t PlaceAmong(uint64_t value, int bits) {
  return static_cast<size_t>((value * kGoldenRatio64) >>
                             (std::numeric_limits<uint64_t>::digits - bits));
}

}  // namespace quorvanta
