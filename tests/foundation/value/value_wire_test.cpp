/*
 * Checks the binary forms of a value: typed fields read from the wire, packed decimals and local
 * times, and the compact coding written to a buffer. One table of fields serves two tests, which
 * decode each field whole and then cut short at every length. Both decoding and encoding are held
 * to the same promise, that a failure leaves the target as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/foundation/value/sample_values.h"

namespace quorvanta::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Rows must carry no spare bytes, since every shorter prefix is expected to fail. In the decimals
// led by 0x08, 0x09 and 0x8A, the same digits 1234 get zero, one and two places before the point,
// and the top bit is the minus sign. An amount arrives as Int64: 0x01E848 is 125000, or 12.5000.
// The last row counts months from 0 and years from 1900, so 2 and 124 mean March 2024.
const struct {
  char type;
  Bytes data;
  ZarnLibValueKind kind;
  const char* text;
} kFields[] = {
    {'E', {0xFE, 0xFF, 0xFF, 0xFF}, ZarnLibValueKind::Int32, "-2"},
    {'e', {0, 0, 0, 0, 1, 0, 0, 0}, ZarnLibValueKind::Int64, "4294967296"},
    {'I', {0x48, 0xE8, 1, 0, 0, 0, 0, 0}, ZarnLibValueKind::Int64, "12.5000"},
    {'i', {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, ZarnLibValueKind::Double, "1.500000000"},
    {'#', {0x09, 5, 0x12, 0x34}, ZarnLibValueKind::Text, "1.234"},
    {'#', {0x08, 5, 0x12, 0x34}, ZarnLibValueKind::Text, "0.1234"},
    {'#', {0x8A, 5, 0x12, 0x34}, ZarnLibValueKind::Text, "-12.34"},
    {'#', {0x42, 1, 2, 3, 4, 0x56}, ZarnLibValueKind::Text, "56"},
    {'#', {0xA9, 4, 5, 0x12, 0x34, 0x56, 0x78, 0x90}, ZarnLibValueKind::Text, "-123456789.0"},
    {'.', {0x49, 0xE1, 0xC4, 0x4C}, ZarnLibValueKind::BrokenDownTime, "2024-03-02 14:05:09"},
    {'y',
     {0xE8, 7, 3, 5, 7, 8, 9, 0, 0, 'U', 'T', 'C', 0, 0, 0},
     ZarnLibValueKind::SystemTime,
     "2024-03-05 07:08:09"},
    {'j', {0x00, 9, 4, 1, 42, 0, 0, 0}, ZarnLibValueKind::Int32, "42"},
    {'j', {0x05, 9, 1, 8, 4, 1, 5, 0, 0, 0, 0, 0, 0, 0}, ZarnLibValueKind::Int64, "0.0005"},
    {'j', {0x00, 9, 8, 0, 5, 0, 0, 0, 0, 0, 0, 0}, ZarnLibValueKind::Int64, "5"},
    {'j',
     {0x00, 9, 126, 0, 0xE8, 7, 3, 0, 2, 0, 5, 0, 7, 0, 8, 0, 9, 0, 0, 0},
     ZarnLibValueKind::SystemTime,
     "2024-03-05 07:08:09"},
    {'j',
     {0, 9, 125, 5, 9, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 124, 0, 0, 0},
     ZarnLibValueKind::BrokenDownTime,
     "2024-03-05 07:08:09"},
};

TEST(ValueWire, DecodesFieldsOverWhatTheValueHeld) {
  for (const auto& [type, data, kind, text] : kFields) {
    // A text of 300 characters is too long to lie inside the value, so decoding has to replace
    // outside storage.
    ZarnLibValue value = Text(std::string(300, 'x'));
    EXPECT_TRUE(value.DecodeWireField(type, data)) << text;
    EXPECT_EQ(value.Kind(), kind) << text;
    EXPECT_EQ(value.FormatIsoText(), text);
  }
}

TEST(ValueWire, AFieldCutShortChangesNothing) {
  for (const auto& [type, data, kind, text] : kFields) {
    for (size_t size = 0; size < data.size(); ++size) {
      ZarnLibValue value = Text("before");
      // The length must be checked before anything is written, or the old text would be lost.
      EXPECT_FALSE(value.DecodeWireField(type, ByteSpan(data).first(size))) << text << size;
      EXPECT_TRUE(value.TextEquals("before"));
    }
  }
}

TEST(ValueWire, FieldsTellTheirIds) {
  const Bytes decimal = {0x42, 1, 2, 3, 4, 0x56, 'E'};
  ByteReader reader(decimal);
  // The four identifier bytes are little-endian. The trailing 'E' belongs to the next field and
  // must stay in the reader.
  EXPECT_EQ(ReadPackedDecimal(reader)->id, 0x04030201u);
  EXPECT_EQ(reader.Rest().size(), 1u);
  EXPECT_EQ(ParseTypedField(Bytes{0x02, 1, 2, 3, 128, 7})->id, 0x030201u);
}

TEST(ValueWire, PacksLocalTimesWithTheYearWrappingRound) {
  EXPECT_EQ(PackLocalTime({2024, 3, 2, 14, 5, 9}), 0x4CC4E149u);
  // From the lowest bit up, the word holds seconds 9, minutes 5, hours 14, day 2 and month 3,
  // which leaves six bits for the year. Years 64 apart, such as 2024 and 2088, therefore pack
  // alike.
  EXPECT_EQ(PackLocalTime({2088, 3, 2, 14, 5, 9}), 0x4CC4E149u);
}

TEST(ValueWire, EncodesCompactlyOnlyWhereThereIsRoom) {
  // An amount is written as a double, so 15000 becomes the eight bytes of 1.5. A text carries a
  // four-byte length before its characters.
  const std::pair<ZarnLibValue, Bytes> cases[] = {
      {Null(), {253}},
      {Text("", ValueSubtype::None), {253}},
      {Int32(258), {4, 2, 1, 0, 0}},
      {Money(15'000), {16, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {Text("hi"), {32, 2, 0, 0, 0, 'h', 'i'}},
  };
  for (const auto& [value, expected] : cases) {
    Bytes buffer(expected.size());
    // One byte too few must be refused before the first write, which the zeroed buffer would show.
    std::span<uint8_t> space = std::span(buffer).subspan(1);
    EXPECT_FALSE(value.EncodeCompact(space));
    EXPECT_EQ(buffer, Bytes(expected.size()));

    space = buffer;
    EXPECT_TRUE(value.EncodeCompact(space));
    EXPECT_EQ(buffer, expected);
    // Success moves the span past the written bytes, so another value can follow directly.
    EXPECT_TRUE(space.empty());
  }

  Bytes buffer(100);
  std::span<uint8_t> space = buffer;
  // An Int64 is refused even with ample room.
  EXPECT_FALSE(Int64(1).EncodeCompact(space));
}

}  // namespace
}  // namespace quorvanta::test
