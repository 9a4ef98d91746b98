// The two tags of a value. The numbers travel in typed packet fields, so a tag may hold a number
// that has no name here.
#pragma once

#include <cstdint>

namespace quorvanta {

// How a value is stored.
enum class ZarnLibValueKind : uint32_t {
  Empty = 0,  // Never set.
  Null = 1,
  Int32 = 4,
  Int64 = 8,
  Double = 40,
  BrokenDownTime = 125,  // A date and time to the second.
  SystemTime = 126,      // A date and time to the millisecond.
  Bits = 127,
  Text = 128,
  Blob = 129,
};

// What the stored bits mean.
enum class ValueSubtype : uint32_t {
  None = 0,
  Integer = 1,
  Double = 2,
  Bytes = 3,
  Date = 5,  // As a double: an OLE Automation date, or a yyyymmdd.hhmmss number.
  Text = 7,
  Money = 260,  // As a 64-bit integer: the amount times kMoneyScale. As a double: the amount.
  UtcNow = 261,
  NotANumber = 262,
  RawText = 263,  // Text in its final form, such as the result of an escape.
  EightIntegers = 518,
  TextLike = 519,
};

inline constexpr int64_t kMoneyScale = 10'000;

}  // namespace quorvanta
