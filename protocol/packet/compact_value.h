// The compact coding of column blocks and step results: one value after another, each a code byte
// and its payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/containers/byte_reader.h"

namespace quorvanta {

enum class CompactKind { None, Null, Int32, Int64, Money, Double, Date, Text };

// A decoded value. It owns nothing: its text lies in the bytes that it was read from.
struct CompactValue {
  CompactKind kind = CompactKind::None;
  int64_t integer = 0;  // Int32, Int64, and Money in units of 1/10000.
  double real = 0;      // Double, and Date as an OLE Automation date.
  std::string_view text;
};

// The next value of a column block, in which a counted text of no length is None. Nothing, with
// nothing taken, where the column ends: at a code that columns do not use or a value cut short.
std::optional<CompactValue> ReadColumnValue(ByteReader& stream);

// The next value of a step result, in which an unknown code is Null. Nothing, with nothing taken,
// at the end of the bytes or at a value cut short.
std::optional<CompactValue> ReadStepValue(ByteReader& stream);

// The nibble-coded decimal of a step result, from the four bytes that it begins.
double ZarnLib_DecodePackedDecimal(uint32_t word, size_t& bytes_used);

}  // namespace quorvanta
