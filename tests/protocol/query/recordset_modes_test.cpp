#include <gtest/gtest.h>
#include <sqlite3.h>

#include "foundation/system/file.h"
#include "foundation/system/scope_exit.h"
#include "protocol/schema/table_id.h"
#include "protocol/sqlite/simple_sql.h"
#include "tests/support/canned_query.h"
#include "tests/support/scripted_host.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

constexpr Fixed32 kId = std::bit_cast<Fixed32>(TableIdWords{1, 2, 3, 4, 5, 6, 7, 8});
const std::wstring kCacheFile = L"tmp_1_2_3_4_5_6_7_8.datf";

std::string ColumnRecord(const std::string& name) {
  return "+" + WirePacket("DMEF", Wire("'s' 0b") + WireWord(name.size()) + name);
}

// With the columns "name" and "pid".
std::string CachedTable(const std::string& rows, const std::string& padding = {}) {
  return WirePacket("DATR", ColumnRecord("name") + ColumnRecord("pid") + padding +
                                Wire("'I' 06 0000000000000000 's' 0d") + WireWord(rows.size()) +
                                rows);
}

std::string Names(ZarnLibRecordset& rows) {
  std::string names;
  for (; !rows.IsEof(); rows.MoveNext()) names.append(rows.GetString(0).View()).append(";");
  return names;
}

TEST(RecordsetModes, SendTheirRequestsAndEndAtOnce) {
  const std::string steps = Wire(
      "'+STEP' 1a000000 'B' 01 'F' 'B' 02 3c 'E' 03 05000000 'E' 04 00000000"
      "'+STEP' 18000000 'B' 01 'V' 'B' 02 00 't' 04 01 'k' 'E' 0b 02000000 '+MINE' 08000000");
  const std::pair<RecordsetMode, std::string> cases[] = {
      {RecordsetMode::Table,
       WirePacket("SQL1", Wire("'t' 13 12 'select * from qz.q' 'E' 14 ffffffff 'E' 10 01000000"))},
      {RecordsetMode::Bucket,
       WirePacket("BUCK", Wire("'t' 03 01 'q' 'E' 14 ffffffff 'E' 17 02000000") + steps +
                              Wire("'t' 07 01 'a' 't' 07 01 'b' 't' 09 01 'c' 't' 0c 01 'd'"))},
      {RecordsetMode::Steps, WirePacket("STEM", Wire("'t' 14 01 'q' 'E' 0a 04000000") + steps)},
  };
  for (const auto& [mode, request] : cases) {
    CannedQuery query(WirePacket("ARAY", ""), mode);
    QuerySettings& settings = query.rows.Settings();
    settings = {
        .option_16 = 1, .option_23 = 2, .names_7 = {"a", "b"}, .names_9 = {"c"}, .option_12 = "d"};
    settings.steps = {{StepKind::FieldTest, StepOperator::Numeric, "5", "x"},
                      {.kind = StepKind::ValueTest, .operand_2 = "k", .number_11 = 2},
                      {.operand_1 = "unsent", .packet = WirePacket("MINE", "")}};
    EXPECT_TRUE(query.rows.IsEof());
    EXPECT_FALSE(query.rows.Failed());
    EXPECT_EQ(query.requests, request);
    EXPECT_TRUE(CannedQuery("QERR", mode).rows.Failed());
  }
}

TEST(RecordsetModes, MissNoReplyThatWasNotAskedFor) {
  for (const uint32_t flags : {0u, ZarnLibTransactOptions::kNoReply}) {
    CannedQuery query("", RecordsetMode::Bucket);
    query.rows.Settings().options.flags = flags;
    EXPECT_EQ(query.rows.Failure(), flags == 0 ? FetchFailure::EmptyReply : FetchFailure::None);
  }
}

TEST(LocalSteps, FindTheRowsWithTheKeyUntilTheFileIsDamaged) {
  const std::string rows = Wire("22 01 'a' 01 07  22 01 'b' 14  ff 22 01 '7'  16 215b 16 a7");
  const auto row_of = [](size_t size) {
    return "\x20" + WireWord(size - 7) + std::string(size - 7, '\0') + Wire("01 01");
  };
  const std::string whole = CachedTable(rows);
  const ZarnLibQueryStep by_name = {.operand_1 = "PID", .operand_2 = "7"};
  const struct {
    std::string file;
    ZarnLibQueryStep step;
    std::string names;
    FetchFailure failure = FetchFailure::None;
  } cases[] = {
      {whole, by_name, "a;b;-12.500000;"},
      {whole, {.operand_1 = "name", .operand_2 = "1", .key_column = 2}, "b;"},
      {whole, {.operand_2 = "7", .key_column = 3}, ""},
      {whole, {.operand_1 = "none", .operand_2 = "7"}, ""},
      {whole, {.op = StepOperator::Numeric, .operand_1 = "pid", .operand_2 = "7"}, ""},
      {CachedTable(row_of(2345) + Wire("22 01 'z' 01 07")), by_name, "z;"},
      {CachedTable(row_of(2346) + rows), by_name, "", FetchFailure::DamagedReply},
      {CachedTable(Wire("22 01 'a' 01 07  22 ff 01 07")), by_name, "a;",
       FetchFailure::DamagedReply},
      {CachedTable(rows, std::string(2038, '-')), by_name, "", FetchFailure::DamagedReply},
      {whole.substr(0, whole.size() - 1), by_name, "", FetchFailure::DamagedReply},
      {"", by_name, "", FetchFailure::DamagedReply},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    ASSERT_TRUE(ReplaceFileContents(kCacheFile, each.file));
    ZarnLibRecordset found(RecordsetMode::LocalSteps, "", "Test", nullptr);
    found.Settings().steps.emplace_back(each.step).table_id = kId;
    EXPECT_EQ(Names(found), each.names);
    EXPECT_EQ(found.Failure(), each.failure);
    found.ResetCursor();
    EXPECT_EQ(Names(found), each.names);
  }
}

TEST(LocalSteps, FetchATableThatIsKnownByName) {
  ScriptedHost host(
      {{WirePacket("DATR", Wire("'8' 01") + std::string(AsText(kId)) + Wire("'E' 0e 409c0000")),
        CachedTable(Wire("22 01 'a' 01 07"))}});
  host->SetTableId("stock", kId);

  ZarnLibRecordset by_id(RecordsetMode::LocalSteps, "", "Test", nullptr);
  by_id.Settings() = {.host = host.Get(), .steps = {{.table_id = kId}}, .table_name = "stock"};
  EXPECT_EQ(by_id.Failure(), FetchFailure::NoResponse);

  ZarnLibRecordset by_name(RecordsetMode::LocalSteps, "", "Test", nullptr);
  by_name.Settings() = {
      .host = host.Get(), .steps = {{.operand_2 = "7", .key_column = 2}}, .table_name = "stock"};
  EXPECT_EQ(by_name.GetColumnName(1), "pid");
  EXPECT_EQ(by_name.GetLongByName("pid"), 7);
  EXPECT_EQ(Names(by_name), "a;");
}

TEST(RecordsetColumns, AreNamedByTheReplyOrElseByTheTablesDefinition) {
  const std::string end_id(16, 'i');
  const std::string request = WirePacket("SQL1", Wire("'t' 13 01 'q'"));
  ScriptedHost host({
      {request, WirePacket("ARAY", Wire("'+COLD' 0c000000 't' 03 01 'a' 'Q' 0b") + end_id)},
      {WirePacket("DMET",
                  Wire("'8' 0e") + end_id + std::string(16, '\0') + Wire("'E' 14 10000000")),
       WirePacket("DMEG", Wire("'t' 0a 01 't'") + ColumnRecord("a") + ColumnRecord("b"))},
  });
  ZarnLibRecordset rows(RecordsetMode::Sql, "q", "Test", nullptr);
  rows.Settings().host = host.Get();
  EXPECT_EQ(rows.GetColumnName(0), "a");
  EXPECT_EQ(rows.GetColumnIndex("A"), 0);
  EXPECT_EQ(rows.GetColumnIndex("b"), 1);

  // From here on the host is not asked: it has the definition, or it has none.
  rows.Settings().table_text = "T";
  EXPECT_EQ(rows.GetColumnIndex("b"), 1);
  rows.Settings().table_text = "other";
  EXPECT_EQ(rows.GetColumnIndex("b"), std::nullopt);
}

TEST(RecordsetColumns, TheValueListComesFirst) {
  CannedQuery query(WirePacket("ARAY", WireColumn("a", 1, "\x14") + WireColumn("b", 1, "\x14")));
  QuerySettings& settings = query.rows.Settings();
  settings.value_list.emplace_back().name = "b";
  settings.value_list.emplace_back().name = "A";
  settings.value_list.back().value.SetInt32(5);

  const std::tuple<ValueSource, int, int> cases[] = {{ValueSource::Result, 1, 1},
                                                     {ValueSource::ListThenResult, 5, 1},
                                                     {ValueSource::ListOnly, 5, 0}};
  for (const auto& [source, a, b] : cases) {
    settings.value_source = source;
    EXPECT_EQ(query.rows.GetLong(0), a);
    EXPECT_EQ(query.rows.GetLong(1), b);
  }
}

TEST(RecordsetColumns, ExtensionsComeFromTheDatabase) {
  const std::string fields = "\nDMEF\n10=8\n163=poid\nDMEF\n10=9\n163=note\nDMEF\n163=odd\n#End#\n";
  ASSERT_TRUE(ReplaceFileContents(
      L"qzxmeta.txt",
      "storage poheader" + fields + "storage suppliers" + fields + "storage other" + fields));
  SqliteServices_DbConnection database;
  sqlite3_open(":memory:", &database.handle);
  const ScopeExit close([&] { sqlite3_close(database.handle); });
  SqliteServices::RunSimpleSql(database,
                               "create table table_extension (trgtablendx, fnum, trgkey, adata)");
  SqliteServices::RunSimpleSql(database,
                               "insert into table_extension values (260, 9, 1, 'wrong table'),"
                               "(301, 8, 1, 'wrong field'), (301, 9, 2, 'b'), (301, 9, 1, 'a')");
  const struct {
    const char* table;
    const char* key_column;
    std::optional<int> column;
    const char* notes;
  } cases[] = {
      {"poheader", "poid", 0x1000000, "a;b;;"}, {"poheader", "pid", 0x1000000, ";;;"},
      {"suppliers", "poid", 0x1000000, ";;;"},  {"other", "poid", std::nullopt, ";;;"},
      {"missing", "poid", std::nullopt, ";;;"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    CannedQuery query(WirePacket("ARAY", WireColumn(each.key_column, 3, Wire("14 0102 0103"))));
    ZarnLibRecordset& rows = query.rows;
    rows.Settings() = {.table_name = each.table, .database = &database};
    EXPECT_EQ(rows.GetColumnIndex("odd"), std::nullopt);
    EXPECT_EQ(rows.GetColumnIndex("note"), each.column);
    EXPECT_EQ(rows.GetColumnIndex("NOTE"), each.column);
    std::string notes;
    for (; !rows.IsEof(); rows.MoveNext()) {
      notes.append(rows.GetString(0x1000000).View()).append(";");
    }
    EXPECT_EQ(notes, each.notes);
  }
}

}  // namespace
}  // namespace quorvanta::test
