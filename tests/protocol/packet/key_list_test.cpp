#include "protocol/packet/key_list.h"

#include <gtest/gtest.h>

#include "protocol/client/zarn_lib_client.h"

namespace quorvanta::test {
namespace {

using Entries = std::vector<ZarnLibKeyList::Entry>;

ZarnLibKeyList ListOf(const Entries& entries) {
  ZarnLibKeyList list;
  for (const auto& entry : entries) list.Reserve() = entry;
  return list;
}

Entries Parsed(std::string_view text) {
  ZarnLibKeyList list = ListOf({{9, 9}});
  list.Parse(text);
  return list.Entries();
}

TEST(KeyList, WritesEachValueInItsFormAndReadsItBack) {
  const std::pair<int64_t, std::string> cases[] = {
      {0, ""},
      {77, "$77|"},
      {-999'999'999, "$-999999999|"},
      {10, "*01|"},
      {1'230'000, "*3123|"},
      {-5'000'000'000, "*8-5|"},
      {1'234'567'891, "GGGGGGGGKPPMGIDJ"},
      {1'000'000'000'000, "GGGGGGEODKALHGGG"},
      {INT64_MIN, "OGGGGGGGGGGGGGGG"},
  };
  for (const auto& [value, form] : cases) {
    // An id that begins with a letter must not be taken for more of the value before it.
    const Entries entries = {{18, value}, {0xabcdef01, value}};
    const std::string text = "b00000012" + form + "abcdef01" + form;
    EXPECT_EQ(ListOf(entries).Format(100, false), text);
    EXPECT_EQ(Parsed(text), entries) << text;
  }
}

TEST(KeyList, ReadsWhatItCanOfAnyText) {
  const std::pair<const char*, Entries> cases[] = {
      {"", {}},
      {"b", {}},
      {"00000001", {}},
      {"b1f", {{31, 0}}},
      {"b00000001$5", {{1, 5}}},
      {"b00000001H|00000002", {{1, 1}, {2, 0}}},
      {"b00000001*x5|00000002$6|", {{1, 0}}},
      {"b00000001*", {{1, 0}}},
      {"b00000001*9999999999999999999|", {{1, INT64_MAX}}},
      {"b00000001zzzzzzzzz", {{1, 0}, {0, 0}, {0, 0}}},
  };
  for (const auto& [text, entries] : cases) EXPECT_EQ(Parsed(text), entries) << text;
}

TEST(KeyList, LeavesOutWhatDoesNotFit) {
  const ZarnLibKeyList list = ListOf({{1, 7}, {2, 123456}, {3, 0}});
  EXPECT_EQ(list.Format(23, true), R"("b00000001$7|00000003")");
  EXPECT_EQ(list.Format(22, true), R"("b00000001$7|")");
  EXPECT_EQ(list.Format(3, true), "");
  EXPECT_EQ(ListOf({}).Format(10, true), R"("")");
}

TEST(KeyList, IsHowJsonShowsFieldFiftyOfADataSet) {
  const auto json = [](const char* verb, const std::string& text) {
    ZarnLibClient client;
    client.BeginPacket(verb);
    client.AddString(50, text);
    return client.ToJson();
  };
  EXPECT_EQ(json("DATS", "b00000012$500|"), R"({ "RootType":"DATS","f50":"b00000012*15|"})");
  EXPECT_EQ(json("SQL1", "b00000012$500|"), R"({ "RootType":"SQL1","f50":"b00000012$500|"})");
  EXPECT_EQ(json("DATS", 'b' + std::string(800, '1')), json("DATS", 'b' + std::string(80, '1')));
}

}  // namespace
}  // namespace quorvanta::test
