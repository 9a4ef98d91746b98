#include "foundation/text/json.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvanta {
namespace {

TEST(Json, NumbersKeepTheirKindAndEveryDigit) {
  JsonDocument numbers;
  ASSERT_TRUE(ParseJson(
      "[7,-5000000000,18446744073709551615,2.0,0.9868011474609375,2.2250738585072011e-308]",
      numbers));
  EXPECT_EQ(numbers[0].GetInt(), 7);
  EXPECT_EQ(numbers[1].GetInt64(), -5'000'000'000);
  EXPECT_EQ(numbers[2].GetUint64(), std::numeric_limits<uint64_t>::max());
  EXPECT_TRUE(numbers[3].IsDouble());
  EXPECT_EQ(numbers[4].GetDouble(), 0.9868011474609375);
  EXPECT_EQ(numbers[5].GetDouble(), 2.2250738585072011e-308);
}

TEST(Json, ARefusedTextLeavesTheDocumentAsItWas) {
  JsonDocument document;
  ASSERT_TRUE(ParseJson("\xEF\xBB\xBF{\"kept\":1}", document));
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  for (const std::string_view text : {"", "{", "{} x", "[1,]", "1e999", deep.c_str()}) {
    EXPECT_FALSE(ParseJson(text, document)) << text.substr(0, 20);
    EXPECT_EQ(ToJsonText(document), R"({"kept":1})");
  }
}

TEST(Json, TheWriterGivesUtf8WhateverItIsHanded) {
  JsonWriter json;
  json.StartObject();
  json.Member("ansi", "caf\xE9 \x80");
  json.Member("utf8", "café €");
  json.Member("wide", L"café €");
  json.Member("nan", std::numeric_limits<double>::quiet_NaN());
  json.EndObject();
  EXPECT_EQ(json.Text(), R"({"ansi":"café €","utf8":"café €","wide":"café €","nan":null})");
}

}  // namespace
}  // namespace quorvanta
