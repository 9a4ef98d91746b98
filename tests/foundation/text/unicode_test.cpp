#include "foundation/text/unicode.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "foundation/text/fields.h"
#include "foundation/text/number_text.h"
#include "foundation/text/utf8.h"

namespace quorvanta {
namespace {

constexpr char32_t kCodePointCount = 0x110000;

using Record = std::vector<std::string>;

// The records of one file of the Unicode Character Database, as Debian's unicode-data installs it.
std::vector<Record> ReadDatabase(const std::wstring& name) {
  const std::string text = ReadFileContents(L"Z:\\usr\\share\\unicode\\" + name).value();
  std::vector<Record> records;
  for (const std::string_view line : SplitFields(text, "\n")) {
    const std::vector<std::string_view> fields = SplitFields(Before(line, "#"), ";");
    if (!fields.empty()) records.emplace_back(fields.begin(), fields.end());
  }
  return records;
}

char32_t FromHex(std::string_view digits) { return std::stoul(std::string(digits), nullptr, 16); }

std::vector<bool> AssignedByVersion13() {
  std::vector<bool> assigned(kCodePointCount);
  for (const Record& record : ReadDatabase(L"DerivedAge.txt")) {
    if (LeadingDouble(record[1]) > 13.0) continue;
    const std::vector<std::string_view> range = SplitFields(record[0], ".");
    for (char32_t c = FromHex(range.front()); c <= FromHex(range.back()); ++c) assigned[c] = true;
  }
  return assigned;
}

std::map<char32_t, char32_t> ExpectedLowerCase() {
  constexpr size_t kLowerCaseField = 13;
  const std::vector<bool> assigned = AssignedByVersion13();
  std::map<char32_t, char32_t> lower;
  for (const Record& record : ReadDatabase(L"UnicodeData.txt")) {
    if (record[kLowerCaseField].empty()) continue;
    const char32_t from = FromHex(record[0]), to = FromHex(record[kLowerCaseField]);
    if (assigned[from] && assigned[to]) lower[from] = to;
  }

  for (const char32_t c : {0x01A6, 0x2126, 0x212A, 0x212B, 0x2132, 0x2183}) lower.erase(c);
  for (char32_t c = 0x2160; c <= 0x216F; ++c) lower.erase(c);
  for (char32_t c = 0x24B6; c <= 0x24CF; ++c) lower.erase(c);
  lower[0x03F4] = 0x03D1;
  lower[0x03C2] = 0x03C3;
  for (char32_t letter = 0; letter <= 0x2D; ++letter) {
    if (assigned[0x10A0 + letter])
      lower[0x10A0 + letter] = lower[0x2D00 + letter] = 0x10D0 + letter;
  }
  return lower;
}

TEST(Unicode, LowerCasesByTheDatabaseOfVersion13) {
  std::map<char32_t, char32_t> changed;
  for (char32_t c = 1; c <= kCodePointCount; ++c) {
    char32_t text[] = {c, 0};
    if (*RSText_ToLowerUtf32(text) != c) changed[c] = text[0];
  }
  EXPECT_EQ(changed.size(), 1386u);
  EXPECT_EQ(changed, ExpectedLowerCase());
  EXPECT_EQ(RSText_ToLowerUtf32(nullptr), nullptr);
}

TEST(Unicode, ConvertsEveryCodePointBothWays) {
  std::u32string all;
  for (char32_t c = 1; c < kCodePointCount; ++c) {
    if (c < 0xD800 || c > 0xDFFF) all += c;
  }
  const std::string utf8 = RSText_Utf32ToUtf8(all);
  EXPECT_TRUE(IsUtf8(utf8));
  EXPECT_TRUE(WideToUtf8(Utf8ToWide(utf8)) == utf8);  // The system agrees.
  EXPECT_TRUE(RSText_Utf8ToUtf32(utf8) == all);
  EXPECT_EQ(RSText_Utf32ToUtf8(U"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Unicode, DropsWhatIsMalformed) {
  for (const char* utf8 : {"\xC0\x80z", "\xE0\x80\x80z", "\xF4\x90\x80\x80z", "\xF9\x80\x80\x80z",
                           "z\xC3", "z\xF0\x9F\x98"}) {
    EXPECT_EQ(RSText_Utf8ToUtf32(utf8), U"z") << utf8;
  }
  EXPECT_EQ(RSText_Utf32ToUtf8(std::u32string{kCodePointCount, 'z', 0, 'y'}), "z");
}

}  // namespace
}  // namespace quorvanta
