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

}  // namespace
}  // namespace quorvanta
