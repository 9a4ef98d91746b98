// RString's text operations.
#include <gtest/gtest.h>

#include "foundation/text/rstring.h"

namespace quorvanta {
namespace {

using namespace std::string_view_literals;
using Texts = std::vector<std::string>;

template <typename Operation, typename... Arguments>
std::string Changed(RString text, Operation operation, Arguments... arguments) {
  (text.*operation)(arguments...);
  return std::string(text.View());
}

TEST(RStringText, Searches) {
  const RString text("abcd");
  EXPECT_EQ(text.Find("bc"), 1);
  EXPECT_EQ(text.Find(nullptr), 0);
  EXPECT_EQ(RString().Find(""), RString::kNotFound);
  EXPECT_EQ(text.FindOneOf("cb"), 1);
  EXPECT_EQ(text.FindOneOf("xyz"), RString::kNotFound);
  EXPECT_TRUE(text.ContainsOnly("dcba"));
  EXPECT_FALSE(text.ContainsOnly(nullptr));
  EXPECT_TRUE(RString().ContainsOnly(nullptr));
  for (const char* number : {"12", "-12"}) EXPECT_TRUE(RString(number).IsNumeric());
  for (const char* other : {"", "-", "-1a", "+1"}) EXPECT_FALSE(RString(other).IsNumeric());
}

TEST(RStringText, CutsWithinItsBounds) {
  const RString text("abc");
  const std::pair<RString, std::string_view> cases[] = {
      {text.Left(2), "ab"},
      {text.Left(-1), ""},
      {text.Right(2), "bc"},
      {text.Right(5), "abc"},
      {text.Mid(-3), "abc"},
      {text.Mid(1), "bc"},
      {text.Mid(INT32_MAX), ""},
      {text.SpanIncluding("ba"), "ab"},
      {text.SpanExcluding("c"), "ab"},
      {text.SpanExcluding(nullptr), "abc"},
  };
  for (const auto& [part, expected] : cases) EXPECT_EQ(part.View(), expected);
}

TEST(RStringText, WalksFields) {
  const std::pair<RString, Texts> cases[] = {
      {"a,,c", {"a", "", "c"}},
      {"a,b,", {"a", "b"}},
      {"a;b,c", {"a", "b", "c"}},
      {",", {""}},
      {"", {}},
  };
  for (const auto& [text, expected] : cases) {
    const int count = static_cast<int>(expected.size());
    Texts fields = {"kept"};
    EXPECT_EQ(text.SplitToVector(fields, ",;"), count);
    EXPECT_EQ(Texts(fields.begin() + 1, fields.end()), expected);
    for (int index = -1; index <= count; ++index) {
      const bool exists = index >= 0 && index < count;
      RString field("stale");
      EXPECT_EQ(text.GetField(index, ",;", field), exists) << text.View() << index;
      EXPECT_EQ(field.View(), exists ? expected[index] : "");
    }
  }
  EXPECT_EQ(RString("k=v=w").GetAfterField(1, "=").View(), "v=w");
  EXPECT_EQ(RString("k=v=w").GetAfterField(INT32_MAX, "=").View(), "");
}

TEST(RStringText, TrimsByOffsetAndStillAppends) {
  RString text(RString::Options{.trim_by_offset = true});
  text.Assign(std::string(200, ' ') + "ab\r\n");
  const char* const start = text.c_str();
  text.TrimLeft();
  text.TrimRight();
  EXPECT_EQ(text.c_str(), start + 200);
  text.Append(std::string(150, 'c'));
  EXPECT_EQ(text.c_str(), "ab" + std::string(150, 'c'));
}

TEST(RStringText, ChangesCase) {
  EXPECT_EQ(Changed("hELLO wORLD. 2 bye", &RString::MakeSentenceCase), "Hello world. 2 Bye");
  EXPECT_EQ(Changed("o'NEIL\t(jr.) a.b", &RString::MakeTitleCase), "O'neil\t(Jr.) A.b");
  EXPECT_EQ(Changed("CAF\xC3\x89", &RString::MakeLower), "caf\xC3\x89");

  RString utf8(RString::Options{.utf8 = true});
  utf8.Assign("CAF\xC3\x89\0Z"sv);
  utf8.MakeLower();
  EXPECT_EQ(utf8.View(), "caf\xC3\xA9\0z"sv);
}

TEST(RStringText, ReplacesFromTheLeftUpToACount) {
  const auto replace = &RString::Replace;
  EXPECT_EQ(Changed("<a><b><c>", replace, "><", ">\n <", 5000), "<a>\n <b>\n <c>");
  EXPECT_EQ(Changed("<a><b><c>", replace, "><", nullptr, 1), "<ab><c>");
  EXPECT_EQ(Changed("aaa", replace, "aa", "aaa", 5000), "aaaa");
  EXPECT_EQ(Changed("abc", replace, "", "x", 5000), "abc");
}

TEST(RStringText, DecodesUrls) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"a+b%20c%2fd%2B", "a b c/d+"}, {"%%41", "%41"},  {"a%4", "a%"},          {"a%", "a%"},
      {"%zz%4g%-1", "%zz%4g%-1"},     {"%2541", "%41"}, {"%00%FF", "\0\xFF"sv},
  };
  for (const auto& [url, decoded] : cases) EXPECT_EQ(Changed(url, &RString::UrlDecode), decoded);
}

TEST(RStringText, EncodesTheBase64VectorsOfRfc4648) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Changed(bytes, &RString::Base64Encode), text);
}

TEST(RStringText, NormalisesWhiteSpace) {
  const struct {
    const char* text;
    NormaliseOptions options;
    const char* expected;
  } cases[] = {
      {" a\t b ", {.drop_blanks = true}, "ab"},
      {"  a\t b  ", {.collapse_blanks = true}, " a\tb "},
      {" \ta b \r\n", {.trim_left = true, .trim_right = true}, "a b"},
      {"a\r\nb\r\n\r\nc", {.collapse_line_ends = true}, "a\nb\nc"},
      {"\t\t", {.trim_left = true}, " "},
      {"\n\n", {.trim_right = true}, " "},
      {"\n\n", {.trim_right = true, .allow_empty = true}, ""},
      {"\n", {.trim_right = true}, "\n"},
  };
  for (const auto& [text, options, expected] : cases) {
    EXPECT_EQ(Changed(text, &RString::Normalise, options), expected) << text;
  }
}

TEST(RStringText, FormatsUpToItsLimit) {
  RString text("x");
  text.Format("%s-%d", text.c_str(), 7);
  EXPECT_EQ(text.View(), "x-7");
  for (const size_t length : {2048, 2049, 3'000'000}) {
    text.Format("%s", std::string(length, 'a').c_str());
    EXPECT_EQ(text.View().size(), length);
  }
  text.Format("%s!", std::string(3'000'000, 'b').c_str());
  EXPECT_EQ(text.GetAt(0), 'a');
}

TEST(RStringText, SavesAndLoadsFiles) {
  const RString bytes(std::string(70'000, '\0') + "\r\n\x1A");
  EXPECT_EQ(bytes.SaveToFile("caf\xE9.bin"), 70'003);
  RString loaded("head");
  EXPECT_EQ(loaded.LoadFromFile("caf\xE9.bin"), 70'007);
  EXPECT_EQ(loaded.View().substr(4), bytes.View());

  EXPECT_EQ(RString().SaveToFile(L"caf\u00E9.bin"), 0);
  EXPECT_EQ(RString().LoadFromFile("caf\xE9.bin"), 0);
  EXPECT_EQ(loaded.LoadFromFile("missing"), RString::kFileFailed);
  EXPECT_EQ(loaded.SaveToFile("missing\\file"), RString::kFileFailed);
}

}  // namespace
}  // namespace quorvanta
