#include "protocol/schema/table_def.h"

#include <gmock/gmock.h>

#include "foundation/system/file.h"
#include "protocol/packet/compact_value.h"
#include "protocol/schema/table_id.h"
#include "tests/support/scripted_host.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

using namespace testing;

constexpr Fixed32 kId = std::bit_cast<Fixed32>(TableIdWords{1, -2, 3, 4, 5, 6, 7, 8});
const std::string kIdBytes(AsText(kId));
const std::wstring kCacheFile = L"tmp_1_-2_3_4_5_6_7_8.datf";
const std::wstring kOlderEdition = L"tmp_1_-2_3_4_5_6_7_-1.datf";
const std::wstring kOtherTable = L"tmp_1_-2_3_4_5_6_70_8.datf";

const std::string kDataRequest =
    WirePacket("DATR", Wire("'8' 01") + kIdBytes + Wire("'E' 0e 409c0000"));
const std::string kData = WirePacket("DATR", Wire("'t' 0d 17") + std::string(23, '\x14'));

std::string Outline(const ZarnLibTableDef& table) {
  std::string text = table.name + ':';
  for (const auto& column : table.columns) text += std::to_string(column.ordinal) + column.name;
  return text;
}

TEST(TableDef, ReadsADefinitionFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"F10=products\r\nfield=pid\r\n \tFIELD='unit price' is ignored", "products:0pid1unit price"},
      {"f010=a=b\nF11=no\nF10x=no\nF=no\nfield=\"q\"", "a=b:0q"},
      {";field=no\ndatatype=4\nglobalid=1\nfields=no\nfield\nF10=bare", "bare:"},
      {";" + std::string(533, ' ') + "field=still the comment", ":"},
  };
  for (const auto& [text, outline] : cases) {
    ASSERT_TRUE(ReplaceFileContents(L"table.def", text));
    ZarnLibTableDef table;
    EXPECT_EQ(table.LoadText(L"table.def"), !outline.ends_with(':'));
    EXPECT_EQ(Outline(table), outline);
  }
  EXPECT_FALSE(ZarnLibTableDef().LoadText(L"missing.def"));
}

TEST(ColumnDef, ANameNeverRunsBeyondItsText) {
  const std::tuple<const char*, size_t, const char*, size_t> cases[] = {
      {"'ab',c", 0, "ab", 4}, {"'a'b'c", 3, "a'b", 5}, {"'ab", 3, "ab", 3}, {"", 9, "", 0}};
  for (const auto& [text, length, name, used] : cases) {
    ZarnLibColumnDef column;
    EXPECT_EQ(column.SetName(text, length), used) << text;
    EXPECT_EQ(column.name, name);
  }
}

TEST(TableDef, DecodesEachKindOfRecord) {
  const std::string attributes =
      WirePacket("DMEE", Wire("'t' 07 01 'n' 'B' 14 05 't' 1e 01 'x' 'B' 63 01"));
  const std::string records[] = {
      WirePacket("DMEF", Wire("'t' 0b 03 'pid' 'B' 0c 04 'B' 0e 01 'B' 0e 02 'B' 1e 01"
                              "'E' 1f 07000000 't' 3c 05 0102030405 '+'") +
                             attributes),
      WirePacket("DMER", Wire("'t' 02 1f") + kIdBytes.substr(1) + Wire("'t' 04 02 '12'")),
      WirePacket("DMER", Wire("'8' 02") + kIdBytes),
      WirePacket("TVCH", Wire("'t' 02 02 '42' '+'") + attributes) +
          WirePacket("TVCH", Wire("'t' 02 03 '42x'")) + attributes,
      WirePacket("DMEG", Wire("'t' 0a 03 'sub'")),
      "DMEF",
      Wire("'TVCH' ffffffff"),
  };
  ZarnLibTableDef table{.owner_id = 9};
  for (const std::string& record : records) table.DecodeFields(AsBytes(record));

  ASSERT_EQ(Outline(table), ":0pid");
  const ZarnLibColumnDef& column = table.columns[0];
  EXPECT_EQ(column.value_class, ValueClass::Integer);
  EXPECT_EQ(column.number_14, 1);
  EXPECT_EQ(column.number_30, std::nullopt);
  EXPECT_EQ(column.number_31, 7);
  EXPECT_EQ(column.word_60, 0x04030201u);
  EXPECT_THAT(table.relationships,
              ElementsAre(FieldsAre(Fixed32{}, "", 12, ""), FieldsAre(kId, "", 0, "")));
  ASSERT_THAT(table.changes,
              ElementsAre(Field(&ZarnLibTVCH::number, 42), Field(&ZarnLibTVCH::number, 0)));
  EXPECT_EQ(Outline(table.sub_tables.at(0)), "sub:");
  EXPECT_EQ(table.sub_tables.at(0).owner_id, 9u);
  for (const auto& each : {column.attributes, table.changes[0].attributes, table.attributes}) {
    EXPECT_THAT(each, Optional(FieldsAre("n", AllOf(Contains(Pair(20, 5)), Not(Contains(Key(99)))),
                                         Contains(Pair(30, "x")))));
  }
}

TEST(PackedDecimal, TellsItsLength) {
  const std::tuple<uint32_t, double, size_t> cases[] = {
      {0x9999A321, 123, 2}, {0xB321, -123, 2}, {0x9952C1, 1.25, 2}, {0x87654321, 12345678, 4}};
  for (const auto& [word, number, length] : cases) {
    size_t used = 0;
    EXPECT_EQ(ZarnLib_DecodePackedDecimal(word, used), number);
    EXPECT_EQ(used, length);
  }
}

TEST(TableDef, AsksItsHostAndLeavesTheAnswerThere) {
  const std::string column = "+" + WirePacket("DMEF", Wire("'t' 0b 03 'pid'"));
  const std::string by_name = WirePacket("DMET", Wire("'t' 0a 05 'stock' 'E' 14 10000000"));
  ScriptedHost host({
      {WirePacket("DMET", Wire("'8' 0e") + kIdBytes + Wire("'E' 14 01000000 'E' 14 02000000")),
       WirePacket("DMEG", Wire("'t' 0a 05 'Stock'") + column + column)},
      {by_name, WirePacket("QERR", column)},
      {by_name, WirePacket("ARAY", Wire("'t' 0a 02 'no'") + column)},
  });

  ZarnLibTableDef table;
  EXPECT_TRUE(table.RequestMetaById(kId, host.Get(), 2, 1));
  EXPECT_EQ(Outline(table), "Stock:0pid1pid");

  EXPECT_FALSE(ZarnLibTableDef().RequestMetaByName("stock", host.Get()));
  ASSERT_TRUE(host->FindTableDef("stock"));
  EXPECT_EQ(host->FindTableDef("stock")->global_id, kId);

  EXPECT_TRUE(ZarnLibTableDef().RequestMetaByName("stock", host.Get()));
  EXPECT_EQ(Outline(*host->FindTableDef("stock")), "stock:0pid");
}

TEST(TableCache, IsFetchedOnceAndReplacesOlderEditions) {
  ASSERT_TRUE(ReplaceFileContents(kOlderEdition, "old") && ReplaceFileContents(kOtherTable, "x"));
  ScriptedHost host({{kDataRequest, kData}});
  ZarnLibTableDef table;
  EXPECT_FALSE(table.FetchData(host.Get(), "stock", IfUncached::Fetch));
  host->SetTableId("stock", kId);
  EXPECT_FALSE(table.FetchData(host.Get(), "stock", IfUncached::Fail));
  EXPECT_TRUE(table.FetchData(host.Get(), "stock", IfUncached::Fetch));
  EXPECT_THAT(FileNamesMatching(L"tmp_*"), UnorderedElementsAre(kCacheFile, kOtherTable));
  EXPECT_EQ(ReadFileContents(kCacheFile), kData);

  host->SetTableId("stock", kId);
  EXPECT_TRUE(table.FetchData(host.Get(), "stock", IfUncached::Fetch));
  EXPECT_EQ(ZarnLibTableDef{.name = "STOCK"}.CacheFileName(host.Get()), kCacheFile);
}

TEST(TableCache, AFailedFetchKeepsTheOlderEdition) {
  ASSERT_TRUE(ReplaceFileContents(kOlderEdition, "old"));
  const std::string refusals[] = {WirePacket("DATR", std::string(25, '-')),
                                  WirePacket("QERR", std::string(99, '-'))};
  ScriptedHost host(
      {{kDataRequest, refusals[0]}, {kDataRequest, refusals[1]}, {kDataRequest, kData}});
  const auto fetch = [&] {
    return ZarnLibTableDef().FetchData(host.Get(), "stock", IfUncached::Fetch);
  };
  for (size_t refusal = 0; refusal < std::size(refusals); ++refusal) {
    host->SetTableId("stock", kId);
    EXPECT_FALSE(fetch());
    EXPECT_FALSE(fetch());  // Asks nobody.
  }

  // A folder is in the way of the file that the new edition is first written to.
  const std::wstring draft = kCacheFile + L'.' + std::to_wstring(GetCurrentThreadId()) + L".tmp";
  ASSERT_TRUE(CreateDirectoryW(draft.c_str(), nullptr));
  host->SetTableId("stock", kId);
  EXPECT_FALSE(fetch());
  EXPECT_EQ(host->StateOfTable("stock"), TableState::NotFetched);
  EXPECT_THAT(FileNamesMatching(L"tmp_*"), ElementsAre(kOlderEdition));
}

}  // namespace
}  // namespace quorvanta::test
