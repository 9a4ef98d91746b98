#include "foundation/text/number_text.h"

#include <gtest/gtest.h>

namespace quorvanta {
namespace {

TEST(NumberText, ReadsWhatATextBeginsWith) {
  const struct {
    std::string_view text;
    int32_t integer;
    double number;
  } cases[] = {
      {"", 0, 0},          {"abc", 0, 0},
      {" \t+12x", 12, 12}, {"-3.25e1kg", -3, -32.5},
      {"+-1", 0, 0},       {".5", 0, 0.5},
      {"nan", 0, 0},       {"4294967297", INT32_MAX, 4294967297.0},
      {"1e999", 1, 0},     {"-4294967297", INT32_MIN, -4294967297.0},
  };
  for (const auto& [text, integer, number] : cases) {
    EXPECT_EQ(LeadingInt(text), integer) << text;
    EXPECT_EQ(LeadingDouble(text), number) << text;
  }
}

}  // namespace
}  // namespace quorvanta
