#include <gtest/gtest.h>

#include "protocol/query/zarn_lib_recordset.h"
#include "protocol/transport/zarn_lib_proxy.h"
#include "tests/support/canned_query.h"
#include "tests/support/data_server.h"
#include "tests/support/sample_shop.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

std::string ThreeRows() {
  return WirePacket("ARAY", WireColumn("Pid", 3, Wire("01 07  15  10 0000000000000440")) +
                                Wire("'+COLD' 08000000") +
                                WireColumn("name", 0, Wire("22 02 'hi'  22 00  fd")) +
                                WireColumn("cost", 0, Wire("11 48e8010000000000  00")));
}

TEST(Recordset, ReadsRowsAndColumns) {
  CannedQuery query(ThreeRows());
  ZarnLibRecordset& rows = query.rows;
  EXPECT_EQ(rows.GetColumnName(1), "name");
  EXPECT_EQ(rows.GetColumnIndex("COST"), 2);
  EXPECT_EQ(rows.GetColumnIndex("none"), std::nullopt);
  EXPECT_EQ(rows.RowCount(), 3u);

  for (int pass = 0; pass < 2; ++pass, rows.ResetCursor()) {
    std::vector<std::tuple<int, std::string, double>> read;
    for (; !rows.IsEof(); rows.MoveNext()) {
      read.emplace_back(rows.GetLong(0), rows.GetString(1).View(), rows.GetDouble(2));
      EXPECT_EQ(rows.GetLongByName("pid"), rows.GetLong(0));
    }
    EXPECT_EQ(read, (decltype(read){{7, "hi", 12.5}, {-1, "", 0}, {3, "", 0}}));
  }

  ZarnLibValue value;
  EXPECT_FALSE(rows.GetValue(3, value));
  EXPECT_FALSE(rows.GetValue(-1, value));
  EXPECT_FALSE(rows.Failed());
  EXPECT_EQ(query.requests, Wire("'SQL1' 0c000000 't' 13 01 'q'"));
}

TEST(Recordset, SendsItsSettingsInOrder) {
  ZarnLibClient appended;
  appended.BeginPacket("DATS");
  CannedQuery query(ThreeRows(), RecordsetMode::SqlWithOption24);
  query.rows.Settings() = {.row_limit = 9,
                           .parameters = {"p", 1, int64_t{2}, 1.5},
                           .option_16 = 1,
                           .option_18 = "o",
                           .option_23 = 2,
                           .option_46 = 4,
                           .table_text = "t",
                           .appended = &appended};
  query.rows.Settings().data_set = std::make_unique<ZarnLibClient>();
  query.rows.Settings().data_set->BeginPacket("DATS");
  query.rows.Settings().data_set->AddNamedLong(7, "n", 5);
  query.rows.IsEof();
  EXPECT_EQ(query.requests,
            WirePacket("SQL1", Wire("'t' 13 01 'q' 'E' 14 09000000 'E' 10 01000000 't' 12 01 'o'"
                                    "'E' 17 02000000 'E' 18 03000000 't' 1a 01 't' 'E' 2e 04000000"
                                    "'t' 33 01 'p' 'E' 33 01000000 'e' 33 0200000000000000"
                                    "'i' 33 000000000000f83f"
                                    "'*' 0e000000 02 01 'n' 01 'E' 07 05000000 '+DATS' 08000000")));
}

TEST(Recordset, TellsAFailureFromAnEmptyTable) {
  const std::string one_row = WireColumn("a", 1, Wire("14"));
  const struct {
    std::string reply;
    FetchFailure failure;
  } cases[] = {
      {WirePacket("ARAY", ""), FetchFailure::None},
      {WirePacket("ARAY", WireColumn("a", 0, "")), FetchFailure::None},
      {WirePacket("ARAY", "+" + WirePacket("DATC", Wire("'t' 09 01 14"))), FetchFailure::None},
      {"", FetchFailure::EmptyReply},
      {"QERR", FetchFailure::ErrorReply},
      {WirePacket("QERR", one_row), FetchFailure::ErrorReply},
      {"<html>Sign in</html>", FetchFailure::DamagedReply},
      {WirePacket("ARAY", one_row + "?"), FetchFailure::DamagedReply},
      {WirePacket("ARAY", WireColumn("a", 2, Wire("14"))), FetchFailure::DamagedReply},
      {WirePacket("ARAY", WireColumn("a", INT32_MAX, Wire("14"))), FetchFailure::DamagedReply},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::PrintToString(each.reply));
    CannedQuery query(each.reply);
    EXPECT_TRUE(query.rows.IsEof());
    EXPECT_EQ(query.rows.Failure(), each.failure);
    query.rows.ResetCursor();
    EXPECT_TRUE(query.rows.IsEof());
  }
}

TEST(Recordset, EveryTruncationOfAReplyFails) {
  const std::string reply = ThreeRows();
  for (size_t size = 0; size < reply.size(); ++size) {
    CannedQuery query(reply.substr(0, size));
    EXPECT_TRUE(query.rows.IsEof() && query.rows.Failed()) << size;
  }
}

TEST(Recordset, FailsWithoutARoad) {
  ZarnLibRecordset no_road(RecordsetMode::Sql, "q", "Test", nullptr);
  EXPECT_EQ(no_road.Failure(), FetchFailure::NoRoad);

  ZarnLibRecordset no_pipe(RecordsetMode::Sql, "q", "Test", nullptr);
  no_pipe.Settings().pipe_name = R"(\\.\pipe\nobody listens)";
  EXPECT_EQ(no_pipe.Failure(), FetchFailure::ErrorReply);
}

// At this size, a walk from the start for every cell would outlast the test's time limit.
TEST(Recordset, ReadsEachColumnOnce) {
  constexpr size_t kRows = 1'000'000;
  CannedQuery query(WirePacket("ARAY", WireColumn("full", kRows, std::string(kRows, '\x14')) +
                                           WireColumn("half", 0, std::string(kRows / 2, '\x14'))));
  int64_t sum = 0;
  for (ZarnLibRecordset& rows = query.rows; !rows.IsEof(); rows.MoveNext()) {
    sum += rows.GetCell(0).integer + rows.GetLong(0) + rows.GetLong(1);
  }
  EXPECT_EQ(sum, 2'500'000);
}

TEST(Recordset, ADetachedBlockOutlivesIt) {
  auto query = std::make_unique<CannedQuery>(ThreeRows());
  const char* const in_reply = query->rows.GetCell(1).text.data();
  const std::unique_ptr<ZarnLibClientDATC> block = query->rows.DetachBlock(1);
  EXPECT_EQ(query->rows.GetBlock(1), nullptr);
  EXPECT_EQ(query->rows.GetDouble(2), 12.5);
  query.reset();
  EXPECT_EQ(block->GetCell(0).text, "hi");
  EXPECT_NE(block->GetCell(0).text.data(), in_reply);
}

TEST(Recordset, QueriesAServer) {
  DataServer server({.products = 5000});
  const ZarnLibProxy proxy{.kind = ProxyKind::HttpPost, .host = "127.0.0.1", .port = server.Port()};
  const char* const sql = "select pid,description,price from products order by pid";

  int pid = 0;
  for (ZarnLibRecordset rows(RecordsetMode::Sql, sql, "Test", &proxy); !rows.IsEof();
       rows.MoveNext()) {
    ASSERT_EQ(rows.GetLong(0), ++pid);
    ASSERT_EQ(rows.GetCell(1).text, SampleDescription(pid));
    ASSERT_EQ(rows.GetDouble(2), SamplePrice(pid));
  }
  EXPECT_EQ(pid, 5000);

  const auto failure_of = [&](const ScriptedReply& reply) {
    server.Script("", reply);
    return ZarnLibRecordset(RecordsetMode::Sql, sql, "Test", &proxy).Failure();
  };
  EXPECT_EQ(failure_of({.status = 500, .usual_body = true}), FetchFailure::HttpStatus);
  EXPECT_EQ(failure_of({.usual_body = true, .cut_after = 1000}), FetchFailure::DamagedReply);
  EXPECT_EQ(failure_of({}), FetchFailure::EmptyReply);
  EXPECT_EQ(failure_of({.drop = true}), FetchFailure::NoResponse);
}

}  // namespace
}  // namespace quorvanta::test
