#include "protocol/packet/compact_value.h"

#include <algorithm>

#include "foundation/value/compact_code.h"

namespace quorvanta {
namespace {

// Columns and step results share most codes and differ in a few.
enum class Dialect { Column, Step };

template <typename Number>
std::optional<CompactValue> ReadInteger(ByteReader& reader, CompactKind kind) {
  const std::optional<Number> number = reader.Read<Number>();
  if (!number) return std::nullopt;
  return CompactValue{.kind = kind, .integer = *number};
}

std::optional<CompactValue> ReadReal(ByteReader& reader, CompactKind kind) {
  const std::optional<double> number = reader.Read<double>();
  if (!number) return std::nullopt;
  return CompactValue{.kind = kind, .real = *number};
}

template <typename Length>
std::optional<CompactValue> ReadText(ByteReader& reader, Dialect dialect) {
  const std::optional<ByteSpan> bytes = reader.TakeCounted<Length>();
  if (!bytes) return std::nullopt;
  if (bytes->empty() && dialect == Dialect::Column) return CompactValue{};
  return CompactValue{.kind = CompactKind::Text, .text = AsText(*bytes)};
}

// Up to eight digits, the low nibble of a byte first. A nibble above 9 is the decimal point; it
// also holds the sign and the count of bytes that follow its own.
std::optional<CompactValue> ReadNibbleDecimal(ByteReader& reader) {
  constexpr int kMostBytes = 4;
  constexpr int kFirstPointNibble = 10;

  int size = kMostBytes;
  bool behind_point = false;
  double digits = 0;
  double divisor = 1;
  for (int taken = 1; taken <= size; ++taken) {
    const std::optional<uint8_t> byte = reader.Read<uint8_t>();
    if (!byte) return std::nullopt;
    for (const int nibble : {*byte & 0xF, *byte >> 4}) {
      if (nibble < kFirstPointNibble) {
        digits = digits * 10 + nibble;
        if (behind_point) divisor *= 10;
      } else if (!behind_point) {
        behind_point = true;
        if (nibble % 2 != 0) divisor = -divisor;
        size = std::min(taken + (nibble - kFirstPointNibble) / 2, kMostBytes);
      }
    }
  }
  return CompactValue{.kind = CompactKind::Double, .real = digits / divisor};
}

std::optional<CompactValue> ReadStepOnlyPayload(ByteReader& reader, CompactCode code) {
  if (code == CompactCode::NibbleDecimal) return ReadNibbleDecimal(reader);
  return CompactValue{.kind = code == CompactCode::NoValue ? CompactKind::None : CompactKind::Null};
}

std::optional<CompactValue> ReadPayload(ByteReader& reader, CompactCode code, Dialect dialect) {
  switch (code) {
    case CompactCode::UInt8:
      return ReadInteger<uint8_t>(reader, CompactKind::Int32);
    case CompactCode::UInt16:
      return ReadInteger<uint16_t>(reader, CompactKind::Int32);
    case CompactCode::Int32:
      return ReadInteger<int32_t>(reader, CompactKind::Int32);
    case CompactCode::Int64:
      return ReadInteger<int64_t>(reader, CompactKind::Int64);
    case CompactCode::Money:
      return ReadInteger<int64_t>(reader, CompactKind::Money);
    case CompactCode::Double:
      return ReadReal(reader, CompactKind::Double);
    case CompactCode::Date:
      return ReadReal(reader, CompactKind::Date);
    case CompactCode::Zero:
      return CompactValue{.kind = CompactKind::Int32, .integer = 0};
    case CompactCode::One:
      return CompactValue{.kind = CompactKind::Int32, .integer = 1};
    case CompactCode::MinusOne:
      return CompactValue{.kind = CompactKind::Int32, .integer = -1};
    case CompactCode::LongText:
      return ReadText<uint32_t>(reader, dialect);
    case CompactCode::ShortText:
      return ReadText<uint8_t>(reader, dialect);
    case CompactCode::EmptyText:
      return CompactValue{.kind = CompactKind::Text};
    case CompactCode::Null:
      return CompactValue{.kind = CompactKind::Null};
    default:
      return dialect == Dialect::Step ? ReadStepOnlyPayload(reader, code) : std::nullopt;
  }
}

std::optional<CompactValue> ReadValue(ByteReader& stream, Dialect dialect) {
  ByteReader ahead = stream;
  const std::optional<uint8_t> code = ahead.Read<uint8_t>();
  if (!code) return std::nullopt;
  std::optional<CompactValue> value = ReadPayload(ahead, CompactCode{*code}, dialect);
  if (value) stream = ahead;
  return value;
}

}  // namespace

std::optional<CompactValue> ReadColumnValue(ByteReader& stream) {
  return ReadValue(stream, Dialect::Column);
}

std::optional<CompactValue> ReadStepValue(ByteReader& stream) {
  return ReadValue(stream, Dialect::Step);
}

double ZarnLib_DecodePackedDecimal(uint32_t word, size_t& bytes_used) {
  ByteReader reader(BytesOf(word));
  const double number = ReadNibbleDecimal(reader)->real;
  bytes_used = sizeof word - reader.Rest().size();
  return number;
}

}  // namespace quorvanta
