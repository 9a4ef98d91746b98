#include "protocol/packet/field_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

ZarnField FieldIn(const std::string& bytes) { return *FieldRange(AsBytes(bytes)).begin(); }

TEST(FieldValues, ConvertToNumbers) {
  constexpr double kFallback = -99;
  const struct {
    std::string field;
    int32_t integer;
    double real;
  } cases[] = {
      {"'A' 01", 0, kFallback},
      {"'B' 01 ff", 255, 255},
      {"'C' 01 0100", 0, 0},
      {"'E' 01 feffffff", -2, -2},
      {"'i' 01 9a999999999905c0", -2, -2.7},
      {"'i' 01 000000000000f07f", INT32_MAX, HUGE_VAL},
      {"'t' 01 04 '3.25'", 3, 3.25},
      {"'t' 01 03 '-7x'", -7, -7},
      {"'t' 01 02 ' 7'", 0, 7},
      {"'t' 01 00", 0, kFallback},
      {"'t' 01 22 '1" + std::string(33, ' ') + "'", 1, kFallback},
      {"'#' 8a 05 1234", 0, -12.34},
      {"'#' 08 05 1234", 0, 0.1234},
      {"'y' 01 e807 03020c0000 0000 'UTC' 000000", 0, 45353.5},
      {"'!' 05000000 12000000 't' 01 01 '9' 'E' 02 04000000", 4, 4},
      {"'!' 05000000 0c000000 't' 01 01 '9'", 9, 9},
  };
  for (const auto& each : cases) {
    const std::string bytes = Wire(each.field);
    EXPECT_EQ(ZarnLibField_GetLong(FieldIn(bytes)), each.integer) << each.field;
    EXPECT_EQ(ZarnLibField_GetDouble(FieldIn(bytes), kFallback), each.real) << each.field;
  }
}

TEST(FieldValues, WideIntegersAndMoneyKeepTheirSizeAsDoubles) {
  const struct {
    const char* field;
    double real;
  } cases[] = {
      {"'e' 01 0100000001000000", 4294967297.0},
      {"'I' 01 48e8010000000000", 12.5},
      {"'I' 01 b817feffffffffff", -12.5},
      {"'I' 01 00e40b5402000000", 1'000'000},  // Its units do not fit into 32 bits.
  };
  for (const auto& each : cases) {
    EXPECT_EQ(ZarnLibField_GetDouble(FieldIn(Wire(each.field))), each.real) << each.field;
  }
}

TEST(FieldValues, ConvertToTaggedValues) {
  const auto value = [](const char* field) { return ZarnLibField_GetValue(FieldIn(Wire(field))); };
  EXPECT_EQ(value("'D' 01 ffffff").AsLong(), 0xFFFFFF);
  EXPECT_EQ(value("'t' 01 00").Kind(), ZarnLibValueKind::Text);
  EXPECT_EQ(value("'r' 01 00000000").Kind(), ZarnLibValueKind::Null);
  EXPECT_EQ(value("'I' 01 48e8010000000000").AsDouble(), 12.5);
  EXPECT_EQ(value("'.' 01 49e1c44c").FormatIsoText(), "2024-03-02 14:05:09");
  EXPECT_EQ(value("'.' 01 49e1c44c").Subtype(), ValueSubtype::Date);

  const auto walked = [](const char* field) {
    return ZarnLibDecoder_FieldValue(FieldIn(Wire(field)));
  };
  EXPECT_EQ(walked("'0' 01 07000000").AsLong(), 7);
  EXPECT_EQ(walked("'t' 01 01 'a'").Subtype(), ValueSubtype::None);
  EXPECT_EQ(walked("'r' 01 01000000 'a'").Subtype(), ValueSubtype::RawText);
  EXPECT_EQ(walked("'#' 08 05 1234").Kind(), ZarnLibValueKind::Empty);
}

TEST(CompactValues, DecodeWholeOrNotAtAll) {
  const struct {
    const char* code;
    const char* text;
  } cases[] = {
      {"01 ff", "255"},
      {"02 ffff", "65535"},
      {"04 feffffff", "-2"},
      {"08 0000000001000000", "4294967296"},
      {"10 000000000000f83f", "1.500000000"},
      {"11 48e8010000000000", "12.5000"},
      {"12 000000003025e640", "2024-03-02 12:00:00"},
      {"13", "0"},
      {"14", "1"},
      {"15", "-1"},
      {"16 215b", "-12.500000000"},
      {"16 c152", "1.250000000"},
      {"16 21436587", "12345678.000000000"},
      {"16 214365e7", "1234567.000000000"},
      {"20 02000000 'hi'", "hi"},
      {"22 02 'hi'", "hi"},
      {"22 00", ""},
      {"21", ""},
      {"fd", ""},
      {"63", ""},
      {"ff", "before"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.code);
    const std::string bytes = Wire(each.code);
    ZarnLibValue value;
    value.SetText("before");
    for (size_t size = 0; size < bytes.size(); ++size) {
      ByteReader cut(AsBytes(bytes).first(size));
      EXPECT_FALSE(ZarnLib_DecodeCompactValue(cut, value));
      EXPECT_EQ(cut.Rest().size(), size);
    }
    ByteReader whole(AsBytes(bytes));
    EXPECT_TRUE(ZarnLib_DecodeCompactValue(whole, value));
    EXPECT_TRUE(whole.AtEnd());
    EXPECT_EQ(value.FormatIsoText(), each.text);
  }
}

TEST(CompactValues, AColumnEndsAtCodesThatOnlyStepsUse) {
  for (const char* code : {"00", "ff", "16 215b", "63"}) {
    const std::string bytes = Wire(code);
    ByteReader stream(AsBytes(bytes));
    EXPECT_FALSE(ReadColumnValue(stream)) << code;
  }
}

}  // namespace
}  // namespace quorvanta::test
