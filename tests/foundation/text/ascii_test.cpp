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

// Whether a text holds the same bytes as another, and whether it ends with them: in whole words, in
// the bytes after the last word, and with zero bytes inside.
TEST(Ascii, ComparesBytesAWordAtATime) {
  using namespace std::string_view_literals;
  const std::string_view key = "|id=000000000ABCDEF0,101.0,123456";
  const struct {
    std::string_view text, other;
    bool same, ends;
  } cases[] = {
      {"", "", true, true},
      {"x", "", false, true},
      {"", "x", false, false},
      {"ab", "b", false, true},
      {"ab", "abc", false, false},
      {"12345678", "12345678", true, true},
      {"12345679", "12345678", false, false},
      {"12345678a", "12345678b", false, false},
      {"a\0b"sv, "a\0b"sv, true, true},
      {"a\0b"sv, "a\0c"sv, false, false},
      {"All Products |id=000000000ABCDEF0,101.0,123456", key, false, true},
      {"All Products |id=000000000ABCDEF0,101.0,123457", key, false, false},
      {"All Products |id=100000000ABCDEF0,101.0,123456", key, false, false},
  };
  for (const auto& [text, other, same, ends] : cases) {
    EXPECT_EQ(SameBytes(text, other), same) << text << " " << other;
    EXPECT_EQ(EndsWithBytes(text, other), ends) << text << " " << other;
  }
}

}  // namespace
}  // namespace quorvanta
