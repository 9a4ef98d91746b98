/*
 * Checks the text forms of a value: plain and string formatting, HTML and JSON escaping, pictures
 * and compact dates. The tests mostly walk tables that pair a value with its exact expected bytes.
 * Where day order or separators matter, they pass one shared set of British options, so the
 * results rest on a stated locale. The tests share no changing state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/text/rstring.h"
#include "tests/foundation/value/sample_values.h"

namespace quorvanta::test {
namespace {

using namespace std::string_view_literals;

// This Windows locale identifier stands for British English, which puts the day before the month.
constexpr FormatOptions kBritish{.locale = 0x0809};

TEST(ValueText, PlainAndStringForms) {
  // The plain form shortens whole amounts, so -120000 ten-thousandths give "-12.0", while the
  // string form keeps four decimals. The smallest Int64 amount has no positive counterpart in 64
  // bits, so its sign cannot simply be flipped off. A Date of 20240305 is read as year, month and
  // day in the plain form but stays a number in the string form. A month of 15 gives no text at
  // all.
  const struct {
    ZarnLibValue value;
    std::string_view plain;
    std::string_view string;
  } cases[] = {
      {Null(), "", ""},
      {Int64(INT64_MIN), "-9223372036854775808", "-9223372036854775808"},
      {Double(-1.5), "-1.500000000", "-1.500000"},
      {Money(120'500), "12.0500", "12.0500"},
      {Money(-120'000), "-12.0", "-12.0000"},
      {Money(-5), "-0.0005", "-0.0005"},
      {Money(INT64_MIN), "-922337203685477.5808", "-922337203685477.5808"},
      {Text("a\0b"sv, ValueSubtype::None), "a\0b"sv, "a\0b"sv},
      {Date(45000.5), "15/03/2023 12:00:00", "45000.500000"},
      {Date(20240305), "05/03/2024 00:00:00", "20240305.000000"},
      {Date(NAN), "", "nan"},
      {SystemTime(kFifthOfMarch), "5-3-2024 07:08:09", "5-3-2024 07:08:09"},
      {BrokenDownTime(kFifthOfMarch), "05-Mar-2024 07:08:09", "05-Mar-2024 07:08:09"},
      {BrokenDownTime({2024, 15, 0, 31, 63, 63}), "", ""},
  };
  for (const auto& [value, plain, string] : cases) {
    EXPECT_EQ(value.FormatText(kBritish), plain);
    EXPECT_EQ(RString(value).View(), string);
  }
}

TEST(ValueText, TheFixedDateStyleHoldsFrom1901) {
  FormatOptions options = kBritish;
  RSLevel_FromDigitText(options, "1");
  EXPECT_EQ(Date(45000.5).FormatText(options), "15-Mar-2023 12:00:00");
  // Day 2 is 1 January 1900, before the fixed style applies, so the locale's own form is used.
  EXPECT_EQ(Date(2.5).FormatText(options), "01/01/1900 12:00:00");
}

TEST(ValueText, ConvertingLeavesAloneOnlyWhatIsTextAlready) {
  ZarnLibValue date = Date(45000.5);
  date.ConvertToText(kBritish);
  EXPECT_TRUE(date.TextEquals("15/03/2023 12:00:00"));

  ZarnLibValue raw = Text("&lt;", ValueSubtype::RawText);
  raw.ConvertToText();
  // RawText must keep its subtype here, because turning it into ordinary text would lose the mark.
  EXPECT_EQ(raw.Subtype(), ValueSubtype::RawText);
}

TEST(ValueText, EscapesForHtml) {
  EXPECT_EQ(Text("a < b & c>\xE9").HtmlEscape().GetText(), "a &lt; b &amp; c&gt;\xE9");
  // Byte 0x92, a curly quote in Windows-1252, becomes a plain apostrophe. Bytes 0x80, 0x01 and
  // backspace each become a dot, while the tab stays.
  EXPECT_EQ(Text("<\xE9\x92\x80\x01\b\t").HtmlEscapeToUtf8().GetText(), "&lt;\xC3\xA9'...\t");
  EXPECT_EQ(Money(125'000).HtmlEscapeToUtf8().GetText(), "12.5000");
  EXPECT_EQ(SystemTime(kFifthOfMarch).HtmlEscape().GetText(), "5-3-2024 07:08:09");
  EXPECT_EQ(Int32(7).HtmlEscape().Subtype(), ValueSubtype::RawText);

  // A peer chooses the subtype, and may call its text a number.
  EXPECT_EQ(Text("<b>", ValueSubtype::Integer).HtmlEscape().GetText(), "&lt;b&gt;");
}

TEST(ValueText, EncodesForJson) {
  const std::pair<ZarnLibValue, std::string_view> cases[] = {
      {Int32(-7), "-7"},
      {Money(125'000), "12.5000"},
      {Double(INFINITY), "null"},
      {Null(), R"("")"},
      {BrokenDownTime(kFifthOfMarch), R"("05-Mar-2024 07:08:09")"},
      {Text("a/b"), R"("a/b")"},
      {Text("\"/\\\b\t\n\f\r\x01\0"sv), R"("\"\/\\\b\t\n\f\r\u0001\u0000")"},
      {Text("\xC3\xA9\xE2\x82\xAC"), "\"\xC3\xA9\xE2\x82\xAC\""},
      {Text("\xE9"), R"("\u00E9")"},
      {Text("\xE2\x82\"\xC0\xAF\xF4\x90"), R"("\u00E2\u0082\"\u00C0\u00AF\u00F4\u0090")"},
      {Text("1,2", ValueSubtype::Double), R"("1,2")"},
  };
  for (const auto& [value, json] : cases) EXPECT_EQ(value.JsonEncode().GetText(), json);
}

TEST(ValueText, Pictures) {
  // In the digit pictures, 0 pads with a zero and Z with a space, so 7 in ZZ00 gives two spaces
  // and 07. Digits beyond the places are kept, as in "No 12345". Text that is no date gives
  // nothing under a date picture, and an unknown date picture falls back to the form 05-Mar-2024.
  const struct {
    ZarnLibValue value;
    const char* picture;
    const char* text;
  } cases[] = {
      {Money(12'345'678'900), "$[]", "1,234,567.89"},
      {Money(1'230'000), "$[0s1]", "$123"},
      {Double(-1234.5), "$[2s3]", "-$1,234.50"},
      {Text("-5"), "$[1s7]", "($5.0)"},
      {Double(25), "$[2s1][scale=100gm]", "$2.50"},
      {Date(45356), "dt[d/m/y]", "05/3/2024"},
      {Text("2024-03-05"), "dt[dd mmmm y]", "05 March 2024"},
      {Date(45356), "dt[?]", "05-Mar-2024"},
      {Text("soon"), "dt[d/m/y]", ""},
      {Text("a b\r\nc"), "txt[collapse, upper,htmlbr]", "AB<br>C"},
      {Money(125'000), "###", "12.50"},
      {Double(-1234.567), "#,##0.00", "-1,234.57"},
      {Int32(-12), "#,##0.00", "-12.00"},
      {Int32(12345), "No 00", "No 12345"},
      {Int32(7), "[ZZ00]", "[  07]"},
      {Text("5551234"), "000-0000", "555-1234"},
      {Double(1.5), "", "1.500000"},
      {Null(), "000", ""},
  };
  for (const auto& [value, picture, text] : cases) {
    EXPECT_EQ(value.FormatPicture(picture, kBritish), text) << picture;
  }
}

TEST(ValueText, CompactDates) {
  EXPECT_EQ(SystemTime(kFifthOfMarch).FormatCompactDate(), "UYDF-CFEZ");
  // A date at midnight leaves a single letter behind the hyphen.
  EXPECT_EQ(SystemTime({2026, 12, 31}).FormatCompactDate(), "U3M9-A");
  EXPECT_EQ(Int32(5).FormatCompactDate(), "");
}

}  // namespace
}  // namespace quorvanta::test
