#pragma once

#include <cstdint>

namespace quorvanta {

// The byte in front of each value of a column, which tells what follows it.
enum class CompactCode : uint8_t {
  End = 0,
  UInt8 = 1,
  UInt16 = 2,
  Int32 = 4,
  Int64 = 8,
  Double = 16,
  Money = 17,
  Date = 18,
  Zero = 19,
  One = 20,
  MinusOne = 21,
  NibbleDecimal = 22,
  LongText = 32,  // With a 32-bit length.
  EmptyText = 33,
  ShortText = 34,  // With an 8-bit length.
  Null = 253,
  NoValue = 255,
};

}  // namespace quorvanta
