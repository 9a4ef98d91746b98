#include "foundation/text/ascii.h"

#include <gtest/gtest.h>

namespace quorvanta {
namespace {

// Backspace and shift-out stand on either side of the controls that count as white space.
TEST(Ascii, TrimsTheBlankAndTheControlsFromTabToCarriageReturn) {
  const struct {
    std::string_view text, left, right;
  } cases[] = {
      {"", "", ""},
      {" \t\n\v\f\r", "", ""},
      {"\r\n a b\t ", "a b\t ", "\r\n a b"},
      {"\bx\x0e", "\bx\x0e", "\bx\x0e"},
      {"x", "x", "x"},
  };
  for (const auto& [text, left, right] : cases) {
    EXPECT_EQ(TrimmedLeft(text), left) << text;
    EXPECT_EQ(TrimmedRight(text), right) << text;
    EXPECT_EQ(Trimmed(text), TrimmedLeft(right)) << text;
  }
}

// "@" and "`", "[" and "{" lie as far apart as the two cases of a letter.
TEST(Ascii, ComparesLettersInEitherCaseAndOtherBytesAsTheyAre) {
  const struct {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"", "", true},      {"Pid", "pID", true},    {"pid", "pid ", false},
      {"@[", "`{", false}, {"\xC4", "\xE4", false}, {"a1", "A2", false},
  };
  for (const auto& [a, b, equal] : cases) EXPECT_EQ(EqualsNoCase(a, b), equal) << a;
}

TEST(Ascii, TellsWhetherATextEndsWithBytes) {
  const std::string_view key = "|id=000000000ABCDEF0,101.0,123456";
  const struct {
    std::string_view text, end;
    bool ends;
  } cases[] = {
      {"", "", true},
      {"x", "", true},
      {"", "x", false},
      {"ab", "b", true},
      {"ab", "abc", false},
      {"All Products |id=000000000ABCDEF0,101.0,123456", key, true},
      {"All Products |id=000000000ABCDEF0,101.0,123457", key, false},
      {"All Products |id=100000000ABCDEF0,101.0,123456", key, false},
  };
  for (const auto& [text, end, ends] : cases) EXPECT_EQ(EndsWithBytes(text, end), ends) << text;
}

TEST(Ascii, ComparesBytesAWordAtATime) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"", "", true},
      {"abc", "abcd", false},
      {"12345678", "12345678", true},
      {"12345679", "12345678", false},
      {"12345678a", "12345678b", false},
      {"a\0b"sv, "a\0b"sv, true},
      {"a\0b"sv, "a\0c"sv, false},
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(SameBytes(a, b), same) << a << " " << b;
}

}  // namespace
}  // namespace quorvanta
