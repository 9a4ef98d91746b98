// The packet fields whose bytes have a structure of their own. Safe on any bytes, and free of
// Windows so that they can be fuzzed anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/containers/byte_reader.h"
#include "foundation/value/calendar_time.h"
#include "foundation/value/value_kind.h"

namespace quorvanta {

// A '#' field: a decimal number with two digits to the byte.
struct PackedDecimal {
  uint32_t id;
  bool negative;
  size_t integer_digits;
  ByteSpan digit_pairs;

  // Every digit, with the sign and the decimal point: "-0.1250".
  std::string Text() const;
};

// Reads all of a '#' field that follows its type byte.
std::optional<PackedDecimal> ReadPackedDecimal(ByteReader& reader);

// The word of a '.' field: a local time from 2005 to 2068. Other years wrap round when packed.
CalendarTime UnpackLocalTime(uint32_t packed);
uint32_t PackLocalTime(const CalendarTime& time);

// The data of a 'y' field.
inline constexpr size_t kUtcTimeFieldSize = 15;
std::optional<CalendarTime> ParseUtcTime(ByteSpan data);

// A 'j' field: a value that brings its own kind and subtype.
struct TypedField {
  uint32_t id;
  ZarnLibValueKind kind;
  ValueSubtype subtype;
  ByteSpan value;  // Not checked against the size that the kind calls for.
};

// `data` is what the field's length counts, from the descriptor byte on.
std::optional<TypedField> ParseTypedField(ByteSpan data);

}  // namespace quorvanta
