#include "foundation/text/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace quorvanta {
namespace {

// Texts of every length from every place in a block, with zero bytes just before them in the same
// block, which must not count, and other bytes after their end.
TEST(ByteScan, FindsTheEndOfATextWhereverItLies) {
  alignas(16) std::array<char, 96> buffer;
  for (size_t start = 0; start < 32; ++start) {
    for (size_t length = 0; length <= 40; ++length) {
      buffer.fill('\xE9');
      std::fill_n(buffer.begin(), start, '\0');
      buffer[start + length] = '\0';
      const std::string_view text = TextBeforeZero(&buffer[start]);
      EXPECT_EQ(text.data(), &buffer[start]);
      EXPECT_EQ(text.size(), length) << "from " << start;
    }
  }
}

// Each byte keeps its value, 0x80 and above too, and a zero ends the text wherever it lies. Nothing
// is written past the units that it returns.
TEST(ByteScan, WidensBytesUpToTheFirstZero) {
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t zero = 0; zero <= length; ++zero) {
      std::string bytes;
      for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(0x41 + i * 37 % 190);
      if (zero < length) bytes[zero] = '\0';

      std::array<wchar_t, 48> out;
      out.fill(L'#');
      const size_t widened = WidenBeforeZero(bytes, out.data());
      ASSERT_EQ(widened, zero) << "of " << length;
      for (size_t i = 0; i < widened; ++i) {
        EXPECT_EQ(out[i], static_cast<unsigned char>(bytes[i])) << i << " of " << length;
      }
      EXPECT_TRUE(
          std::all_of(out.begin() + widened, out.end(), [](wchar_t u) { return u == L'#'; }))
          << "of " << length;
    }
  }
}

}  // namespace
}  // namespace quorvanta
