#include "addin/config/json_readers.h"

#include <gmock/gmock.h>

#include "tests/support/config_files.h"
#include "tests/support/test_folders.h"

namespace quorvanta::test {
namespace {

using Texts = std::vector<std::string>;

TEST(JsonReaders, ConvertEveryKindOfValue) {
  constexpr int kFallback = -99;
  const struct {
    std::string json;
    int32_t integer, integer_or_bool;
    std::string member_text, value_text;
    Texts texts;
  } cases[] = {
      {"7", 7, 7, "7", "7", {"7"}},
      {"-2.9", -2, -2, "-2.900000", "-2.900000", {"-2.900000"}},
      {"5000000000", INT32_MAX, INT32_MAX, "5000000000", "5000000000", {"5000000000"}},
      {"true", 1, 1, "1", "true", {"1"}},
      {"false", 0, 0, "0", "false", {"0"}},
      {R"("-12x")", -12, -12, "-12x", "-12x", {"-12x"}},
      {R"(" 3")", 3, 0, " 3", " 3", {" 3"}},
      {R"("YES")", 0, 1, "YES", "YES", {"YES"}},
      {"null", kFallback, 0, "", "", {}},
      {R"({"a": 1})", kFallback, 0, R"({"a":1})", R"({"a":1})", {}},
      {"[1, [true, null]]", kFallback, 0, "[1,[true,null]]", "[1,[true,null]]", {"1", "1"}},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.json);
    JsonDocument object;
    ASSERT_TRUE(ParseJson(R"({"key":)" + expected.json + "}", object));
    EXPECT_EQ(Json_GetInt(object, "key", kFallback), expected.integer);
    EXPECT_EQ(Json_GetIntOrBool(object["key"]), expected.integer_or_bool);
    EXPECT_EQ(Json_GetString(object, "key", "fallback"), expected.member_text);
    EXPECT_EQ(Json_ValueToString(object["key"]), expected.value_text);
    Texts texts;
    EXPECT_EQ(Json_ValueToStrings(object["key"], texts), std::ssize(expected.texts));
    EXPECT_EQ(texts, expected.texts);
  }
}

TEST(JsonReaders, ADamagedFileLeavesTheDocumentAsItWas) {
  const std::wstring path = DataFolder() + L"description.json";
  JsonDocument document;
  EXPECT_FALSE(Json_LoadFile(document, path));
  EXPECT_EQ(Download_ContentLength(document), 0);

  WriteDataFile(L"description.json", R"({"headers":{"content-length":"1234"}})");
  EXPECT_TRUE(Json_LoadFile(document, path));
  WriteDataFile(L"description.json", "7");
  EXPECT_FALSE(Json_LoadFile(document, path));
  WriteDataFile(L"description.json", R"({"headers":{"content-le)");
  Json_LoadFile(document, path);
  EXPECT_EQ(Download_ContentLength(document), 1234);
}

}  // namespace
}  // namespace quorvanta::test
