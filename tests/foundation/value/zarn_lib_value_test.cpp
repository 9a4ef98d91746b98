/*
 * Checks how a value stores its content and how it converts, compares and hashes it. Short texts
 * lie inside the object and longer ones outside, so the first tests cross that limit by copying,
 * moving and cutting. The later tests are mostly tables in which one value is put through several
 * conversions or both comparisons. These pin down where the operations differ, such as rounding
 * against truncation.
 */
#include "foundation/value/zarn_lib_value.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>

#include "tests/foundation/value/sample_values.h"

namespace quorvanta::test {
namespace {

using ::testing::ElementsAre;

bool IsStoredInside(const ZarnLibValue& value) {
  // The subtraction is unsigned, so an address below the object wraps to a huge offset. One
  // comparison then rules out both sides.
  const auto offset =
      reinterpret_cast<uintptr_t>(value.GetText().data()) - reinterpret_cast<uintptr_t>(&value);
  return offset < sizeof value;
}

TEST(ZarnLibValue, TextsOnBothSidesOfTheInlineLimitSurviveCopiesAndMoves) {
  // The longest text that fits inside has 231 characters, and 232 is the first that goes outside.
  for (const size_t length : {1, 231, 232, 5000}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'x');
    ZarnLibValue value = Text(text, ValueSubtype::RawText);
    EXPECT_EQ(IsStoredInside(value), length <= 231);

    ZarnLibValue copy = value;
    // The target already holds outside storage, which the move has to replace.
    ZarnLibValue moved = Text(std::string(300, 'y'));
    moved = std::move(value);
    // Refilling the source shows that it can be used after a move and that neither holder shares
    // its bytes.
    value.SetText(std::string(length, 'z'));
    // Each holder is first assigned to itself, which must not lose the text. The comparison that
    // follows also relies on a terminating zero.
    for (ZarnLibValue* holder : {&copy, &moved}) {
      *holder = *holder;
      EXPECT_STREQ(holder->GetText().data(), text.c_str());
      EXPECT_EQ(holder->Subtype(), ValueSubtype::RawText);
    }
  }
}

TEST(ZarnLibValue, TakesPartOfItsOwnText) {
  std::string text;
  while (text.size() < 600) text += std::to_string(text.size());
  ZarnLibValue value = Text(text);
  // The text shrinks from 601 characters to 501, 101 and 98. The second cut moves it from outside
  // into the object, and the third overlaps its own source there. SetText must therefore not free
  // or overwrite the old bytes before it has taken the part it needs.
  for (const size_t cut : {100, 400, 3}) {
    value.SetText(value.GetText().substr(cut));
    EXPECT_EQ(value.GetText(), text.erase(0, cut));
  }
}

TEST(ZarnLibValue, ClearKeepsTheTagsAndCopyRetagsTexts) {
  ZarnLibValue value = Money(125'000);
  value.Clear();
  // The value is still an amount after clearing, so it prints as zero money and not as empty text.
  EXPECT_EQ(value.FormatText(), "0.0");

  value.Copy(Text("a", ValueSubtype::Bytes));
  // TextEquals ignores case, unlike the two comparisons tested further down.
  EXPECT_TRUE(value.TextEquals("A"));
  value.Clear();
  EXPECT_EQ(value.Kind(), ZarnLibValueKind::Text);
  // A cleared text gives a null data pointer, but GetText still gives a terminated empty string.
  EXPECT_EQ(value.GetData().data(), nullptr);
  EXPECT_STREQ(value.GetText().data(), "");

  value.SetText(static_cast<const char*>(nullptr));
  EXPECT_EQ(value.Kind(), ZarnLibValueKind::Null);
}

TEST(ZarnLibValue, ConvertsToNumbers) {
  // Doubles round halves away from zero, while amounts drop their fraction, so -2.9999 becomes -2.
  // An Int64 too wide for 32 bits keeps its low half, yet a text that is too large stops at
  // INT32_MAX. A date in text counts as a day number only for AsDouble; the integer conversions
  // stop at the year, 2024. An impossible month gives 0.
  const struct {
    ZarnLibValue value;
    int32_t as_long;
    int64_t as_int64;
    double as_double;
  } cases[] = {
      {Null(), 0, 0, 0},
      {Int32(-7), -7, -7, -7},
      {Int64(0x1'0000'0005), 5, 0x1'0000'0005, 4294967301.0},
      {Money(12'345'678'900'000), 1'234'567'890, 1'234'567'890, 1'234'567'890},
      {Money(-29'999), -2, -2, -2.9999},
      {Double(-2.5), -3, -3, -2.5},
      {Double(2.5), 3, 3, 2.5},
      {Double(2.4999), 2, 2, 2.4999},
      {Double(-1e300), INT32_MIN, INT64_MIN, -1e300},
      {Blob("12.7"), 13, 13, 12.7},
      {Blob("12.4"), 12, 12, 12.4},
      {Blob("-12.5"), -13, -13, -12.5},
      {Blob("-"), 0, 0, 0},
      {Text(" 12abc"), 12, 12, 12},
      {Text("5000000000"), INT32_MAX, 5'000'000'000, 5e9},
      {Text("12abc", ValueSubtype::None), 0, 0, 12},
      {Text("-12", ValueSubtype::None), -12, -12, -12},
      {Text("12", ValueSubtype::Bytes), 0, 0, 12},
      {Text("2024-03-05 18:00:00"), 2024, 2024, 45356.75},
      {Text("2024-ab-cd"), 2024, 2024, 2024},
      {SystemTime({2024, 3, 5, 18}), 45356, 45356, 45356.75},
      {BrokenDownTime({2024, 3, 5, 6}), 45356, 45356, 45356.25},
      {SystemTime({2024, 13, 5}), 0, 0, 0},
  };
  for (const auto& [value, as_long, as_int64, as_double] : cases) {
    SCOPED_TRACE(value.FormatText());
    EXPECT_EQ(value.AsLong(), as_long);
    EXPECT_EQ(value.AsInt64(), as_int64);
    EXPECT_DOUBLE_EQ(value.AsDouble(), as_double);
  }
  // NaN equals nothing, itself included, so it cannot stand in the table with an expected double.
  EXPECT_EQ(Double(NAN).AsLong(), 0);
}

TEST(ZarnLibValue, ConvertsToADateOrStaysAsItWas) {
  const std::pair<ZarnLibValue, const char*> dates[] = {
      {Double(45000.5), "2023-03-15 12:00:00"},
      {Date(20240305.070809), "2024-03-05 07:08:09"},
      {BrokenDownTime(kFifthOfMarch), "2024-03-05 07:08:09"},
      {Text("5 june 2024"), "2024-06-05 00:00:00"},
      {Blob("2024|3|5|10"), "2024-03-05 10:00:00"},
  };
  // The pair is copied because the conversion changes the value in place.
  for (auto [value, iso] : dates) {
    EXPECT_TRUE(value.ConvertToDate()) << iso;
    EXPECT_EQ(value.Kind(), ZarnLibValueKind::SystemTime);
    EXPECT_FALSE(value.IsTextLike());
    EXPECT_EQ(value.FormatIsoText(), iso);
  }
  // An Int32 is not taken for a day number, although a Double is. A text needs at least a day
  // besides year and month.
  for (const ZarnLibValue& before : {Null(), Int32(45000), Text("2024|3"), Text("")}) {
    ZarnLibValue value = before;
    EXPECT_FALSE(value.ConvertToDate());
    EXPECT_TRUE(value.EqualsSameKind(before));
  }
}

TEST(ZarnLibValue, Compares) {
  // Compare depends on the order of its operands: an empty text equals Null, but Null does not
  // equal an empty text. The row with 0x1'0000'0000 would match 0 if it were narrowed to 32 bits,
  // and 12.5 would match 12.7 if amounts lost their fractions. Doubles allow for rounding error,
  // as 0.1 + 0.2 shows.
  const struct {
    ZarnLibValue a;
    ZarnLibValue b;
    bool same_kind;
    bool equal;
  } cases[] = {
      {Int32(5), Text("5"), false, true},
      {Int64(-5), Text("-5"), false, true},
      {Text("2147483650"), Int64(2147483650), false, false},
      {Int32(0), Int64(0x1'0000'0000), false, false},
      {Text(""), Null(), false, true},
      {Null(), Text(""), false, false},
      {Double(0.1 + 0.2), Double(0.3), true, true},
      {Double(45000), Date(45000), false, false},
      {Money(125'000), Money(127'000), false, false},
      {Text("a"), Text("a", ValueSubtype::None), true, true},
      {Text("a"), Text("A"), false, false},
      {ZarnLibValue(), Text(""), true, true},
      {ZarnLibValue(), Double(5), false, false},
      {SystemTime(kFifthOfMarch), SystemTime(kFifthOfMarch), true, true},
      {SystemTime(kFifthOfMarch), SystemTime({2024, 3, 5, 7, 8, 9, 1}), false, false},
  };
  for (const auto& [a, b, same_kind, equal] : cases) {
    SCOPED_TRACE(a.FormatText() + " and " + b.FormatText());
    EXPECT_EQ(a.EqualsSameKind(b), same_kind);
    EXPECT_EQ(a.Compare(b), equal);
  }
  EXPECT_TRUE(Text("Products").StartsWithNoCase(Text("PROD")));
  // An empty prefix does not match, unlike in the usual string functions.
  EXPECT_FALSE(Text("Products").StartsWithNoCase(Text("")));
}

TEST(ZarnLibValue, EqualAmountsAndEqualTimesHashAlike) {
  EXPECT_EQ(Money(125'000).Hash(), Double(12.5).Hash());
  EXPECT_EQ(Double(0.1 + 0.2).Hash(), Double(0.3).Hash());
  EXPECT_EQ(Date(45000.5).Hash(), SystemTime({2023, 3, 15, 12}).Hash());
  // The two halves of the number are combined by exclusive or: 3 with 5 gives 6.
  EXPECT_EQ(Int64(0x3'0000'0005).Hash(), 6u);
  // The first four bytes form the word 0x04030201, and the leftover byte 0xF0 goes into its lowest
  // byte.
  EXPECT_EQ(Text("\x01\x02\x03\x04\xF0").Hash(), 0x040302F1u);
  EXPECT_EQ(Null().Hash(), 1u);
}

TEST(ZarnLibValue, WorksOnItsBytes) {
  EXPECT_EQ(Text("abc").GetMD5Hex(), "900150983cd24fb0d6963f7d28e17f72");

  ZarnLibValue identifier = Text("AB3598Z?B");
  identifier.Base32Decode();
  EXPECT_THAT(identifier.GetData(), ElementsAre(0x00, 0x75, 0xFE, 0x77, 0x20));

  std::array<uint32_t, 2> words = {9, 9};
  // Four of the eight bytes fit, and the word beyond the span must keep its 9.
  Text("abcdefgh").CopyBytesTo(std::span(words).first(1));
  EXPECT_THAT(words, ElementsAre(0x64636261, 9));
  // A source shorter than the target leaves zeros behind it, so the old 9 disappears.
  Int32(-1).CopyBytesTo(words);
  EXPECT_THAT(words, ElementsAre(0xFFFFFFFF, 0));

  size_t offset = 0;
  EXPECT_TRUE(Text("a\xC3\xA9\xF0\x9F\x98\x80").IsValidUtf8());
  // The bytes ED A0 80 encode a surrogate, which UTF-8 forbids. The reported offset is where that
  // sequence starts, after one byte for the letter and two for the accented one.
  EXPECT_FALSE(Text("a\xC3\xA9\xED\xA0\x80").IsValidUtf8(&offset));
  EXPECT_EQ(offset, 3u);
}

}  // namespace
}  // namespace quorvanta::test
