#include "foundation/value/wire_fields.h"

namespace quorvanta {
namespace {

// A run of bits inside a word.
struct BitField {
  int first;
  int count;

  constexpr uint32_t Mask() const { return (1u << count) - 1; }
  constexpr uint16_t Of(uint32_t word) const {
    return static_cast<uint16_t>(word >> first & Mask());
  }
  constexpr uint32_t Holding(uint32_t number) const { return (number & Mask()) << first; }
};

// The header of a packed decimal. The long form keeps its size in a byte of its own.
constexpr BitField kNegative{7, 1};
constexpr BitField kWideId{6, 1};
constexpr BitField kLongForm{5, 1};
constexpr BitField kShortIntegerDigits{0, 3};
constexpr BitField kShortFurtherBytes{3, 2};
constexpr BitField kLongIntegerDigits{0, 5};
constexpr BitField kLongFurtherBytes{0, 5};
constexpr BitField kFirstDigit{4, 4};
constexpr BitField kSecondDigit{0, 4};

// A packed local time.
constexpr BitField kSecond{0, 6};
constexpr BitField kMinute{6, 6};
constexpr BitField kHour{12, 5};
constexpr BitField kDay{17, 5};
constexpr BitField kMonth{22, 4};
constexpr BitField kYearsSinceBase{26, 6};
constexpr uint32_t kBaseYear = 2005;

// The descriptor of a typed field.
constexpr BitField kFurtherIdBytes{0, 2};
constexpr BitField kFurtherSubtypeBytes{2, 2};

// An unsigned number of one to four bytes.
std::optional<uint32_t> ReadUnsigned(ByteReader& reader, size_t width) {
  const std::optional<ByteSpan> bytes = reader.Take(width);
  if (!bytes) return std::nullopt;
  uint32_t number = 0;
  std::memcpy(&number, bytes->data(), width);
  return number;
}

}  // namespace

std::string PackedDecimal::Text() const {
  std::string text;
  for (const uint8_t pair : digit_pairs) {
    text += static_cast<char>('0' + kFirstDigit.Of(pair));
    text += static_cast<char>('0' + kSecondDigit.Of(pair));
  }
  if (integer_digits < text.size()) text.insert(integer_digits, integer_digits == 0 ? "0." : ".");
  return negative ? '-' + text : text;
}

std::optional<PackedDecimal> ReadPackedDecimal(ByteReader& reader) {
  ByteReader ahead = reader;
  const std::optional<uint8_t> header = ahead.Read<uint8_t>();
  if (!header) return std::nullopt;

  size_t integer_digits = kShortIntegerDigits.Of(*header);
  size_t further_bytes = kShortFurtherBytes.Of(*header);
  if (kLongForm.Of(*header)) {
    const std::optional<uint8_t> size = ahead.Read<uint8_t>();
    if (!size) return std::nullopt;
    integer_digits = kLongIntegerDigits.Of(*header);
    further_bytes = kLongFurtherBytes.Of(*size);
  }

  const std::optional<uint32_t> id =
      ReadUnsigned(ahead, kWideId.Of(*header) ? sizeof(uint32_t) : sizeof(uint8_t));
  const std::optional<ByteSpan> digit_pairs = ahead.Take(1 + further_bytes);
  if (!id || !digit_pairs) return std::nullopt;
  reader = ahead;
  return PackedDecimal{*id, kNegative.Of(*header) != 0, integer_digits, *digit_pairs};
}

CalendarTime UnpackLocalTime(uint32_t packed) {
  return {.year = static_cast<uint16_t>(kBaseYear + kYearsSinceBase.Of(packed)),
          .month = kMonth.Of(packed),
          .day = kDay.Of(packed),
          .hour = kHour.Of(packed),
          .minute = kMinute.Of(packed),
          .second = kSecond.Of(packed)};
}

uint32_t PackLocalTime(const CalendarTime& time) {
  return kYearsSinceBase.Holding(time.year - kBaseYear) | kMonth.Holding(time.month) |
         kDay.Holding(time.day) | kHour.Holding(time.hour) | kMinute.Holding(time.minute) |
         kSecond.Holding(time.second);
}

std::optional<CalendarTime> ParseUtcTime(ByteSpan data) {
  if (data.size() < kUtcTimeFieldSize) return std::nullopt;
  ByteReader reader(data);
  return CalendarTime{.year = *reader.Read<uint16_t>(),
                      .month = *reader.Read<uint8_t>(),
                      .day = *reader.Read<uint8_t>(),
                      .hour = *reader.Read<uint8_t>(),
                      .minute = *reader.Read<uint8_t>(),
                      .second = *reader.Read<uint8_t>(),
                      .milliseconds = *reader.Read<uint16_t>()};
}

std::optional<TypedField> ParseTypedField(ByteSpan data) {
  ByteReader reader(data);
  const std::optional<uint8_t> descriptor = reader.Read<uint8_t>();
  if (!descriptor) return std::nullopt;
  const std::optional<uint32_t> id = ReadUnsigned(reader, 1 + kFurtherIdBytes.Of(*descriptor));
  const std::optional<uint8_t> kind = reader.Read<uint8_t>();
  const std::optional<uint32_t> subtype =
      ReadUnsigned(reader, 1 + kFurtherSubtypeBytes.Of(*descriptor));
  if (!id || !kind || !subtype) return std::nullopt;
  return TypedField{*id, ZarnLibValueKind{*kind}, ValueSubtype{*subtype}, reader.Rest()};
}

}  // namespace quorvanta
