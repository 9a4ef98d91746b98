#include <gmock/gmock.h>
#include <sqlite3.h>

#include "foundation/system/slot_table.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/diagnostics/debug_frame.h"
#include "protocol/diagnostics/flow_error.h"
#include "protocol/sqlite/cursor.h"
#include "protocol/sqlite/record_writer.h"
#include "protocol/sqlite/simple_sql.h"

namespace quorvanta::SqliteServices {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

class SqliteServicesTest : public ::testing::Test {
 protected:
  SqliteServicesTest() {
    VekpIndex_Set(kFlowErrorHookSlot, reinterpret_cast<void*>(&NoteReport));
    sqlite3_open(":memory:", &db_.handle);
    Run("create table t (id integer primary key, name text, amount real, data blob)");
  }

  ~SqliteServicesTest() override {
    EXPECT_THAT(TakeReports(), IsEmpty());
    EXPECT_EQ(sqlite3_close(db_.handle), SQLITE_OK) << "a statement was not finalised";
    VekpIndex_Set(kFlowErrorHookSlot, nullptr);
  }

  void Run(std::string_view sql) { ASSERT_EQ(RunSimpleSql(db_, sql), SQLITE_OK) << sql; }

  // Each row as SQL literals.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    Cursor cursor(db_, "select printf('%d %Q %s %s', id, name, quote(amount), quote(data)) from t");
    for (; !cursor.IsEof(); cursor.MoveNext()) rows.emplace_back(cursor.GetString(0));
    return rows;
  }

  static void DefineAllColumns(RecordWriter& writer) {
    writer.DefineColumn(3, "data", RecordWriter::kBlobColumn);
    writer.DefineColumn(0, "id");
    writer.DefineColumn(1, "name");
    writer.DefineColumn(2, "amount");
  }

  // The flow ids and codes reported since the last call.
  static std::vector<std::pair<uint32_t, int32_t>> TakeReports() {
    return std::exchange(reports_, {});
  }

  static void NoteReport(uint32_t flow_id, int32_t code, FlowErrorType, const char*) {
    reports_.emplace_back(flow_id, code);
    for (const RSDebugFrame* frame : RSDebugFrame::OfThisThread(1)) {
      RSDebugFrame::Serialise(frame, last_frame_, 0);
    }
  }

  inline static std::vector<std::pair<uint32_t, int32_t>> reports_;
  inline static ZarnLibClient last_frame_;
  SqliteServices_DbConnection db_;
};

TEST_F(SqliteServicesTest, ACursorBindsAndReadsEveryKindOfValue) {
  Cursor cursor(db_, "select ?, ?, ?, ?, ?, null, x'610062'",
                {"it's", "", -7, 1.5, int64_t{1} << 40});
  cursor.BindInt64(5, 5'000'000'001);
  ASSERT_FALSE(cursor.IsEof());

  EXPECT_EQ(cursor.GetString(0), "it's");
  EXPECT_EQ(cursor.GetValue(1).Kind(), ZarnLibValueKind::Text);
  EXPECT_EQ(cursor.GetInt(2), -7);
  EXPECT_EQ(cursor.GetValue(3).AsDouble(), 1.5);
  EXPECT_EQ(cursor.GetValue(4).AsInt64(), 5'000'000'001);
  EXPECT_TRUE(cursor.GetValue(5).IsNull());
  EXPECT_TRUE(cursor.GetString(5).IsEmpty());
  EXPECT_THAT(cursor.GetValue(6).GetData(), ElementsAre('a', 0, 'b'));
}

TEST_F(SqliteServicesTest, ACursorStaysAtItsEnd) {
  EXPECT_TRUE(Cursor(db_, "select id from t").IsEof());

  Cursor cursor(db_, "values (1), (2)");
  cursor.MoveNext();
  EXPECT_EQ(cursor.GetInt(0), 2);
  cursor.MoveNext();
  cursor.MoveNext();
  EXPECT_TRUE(cursor.IsEof());
}

TEST_F(SqliteServicesTest, APacketOutlivesTheCursorThatReadIt) {
  ZarnLibClient request;
  ZarnLibClient reply;
  {
    Cursor cursor(db_, "select x'444154530E00000045072A000000', 'DATS'");
    ASSERT_FALSE(cursor.IsEof());
    EXPECT_TRUE(cursor.GetPacket(0, request, Cursor::PacketAs::Request));
    EXPECT_TRUE(cursor.GetPacket(0, reply, Cursor::PacketAs::Reply));
    EXPECT_FALSE(cursor.GetPacket(1, reply, Cursor::PacketAs::Reply));
  }
  EXPECT_EQ(request.GetTxLength(), 14u);
  EXPECT_EQ(reply.GetRxLength(), 14u);
  EXPECT_EQ(reply.GetFieldInt(7), 42);
}

TEST_F(SqliteServicesTest, AFailedQueryIsReportedWithItsSqlAndEnds) {
  EXPECT_TRUE(Cursor(db_, "select * from nowhere").IsEof());
  EXPECT_THAT(TakeReports(), ElementsAre(Pair(1602210918, SQLITE_ERROR)));
  EXPECT_EQ(last_frame_.GetFieldText(111), "select * from nowhere");
  EXPECT_EQ(last_frame_.GetFieldLong(112), SQLITE_ERROR);
  EXPECT_EQ(last_frame_.GetFieldText(113), "no such table: nowhere");

  EXPECT_TRUE(Cursor(db_, "select abs(?)", {INT64_MIN}).IsEof());
  EXPECT_THAT(TakeReports(), ElementsAre(Pair(1603210918, SQLITE_ERROR)));
}

TEST_F(SqliteServicesTest, InsertsCopyTheirValuesAndCarryNoneToTheNextRow) {
  RecordWriter writer(db_, "t");
  DefineAllColumns(writer);
  writer.DefineColumn(RecordWriter::kMaxColumns, "beyond");

  std::string text = "first";
  writer.Insert();
  writer.SetInt64(0, 5'000'000'000);
  writer.SetText(1, text);
  writer.SetDouble(2, 1.5);
  writer.SetBlob(3, AsBytes(text));
  writer.SetInt(-1, 1);
  text = "later";
  EXPECT_TRUE(writer.Update());

  writer.Insert();
  writer.SetLong(0, 2);
  writer.SetText(1, {}, RecordWriter::Keep::Reference);
  writer.SetBlob(2, AsBytes("not a blob column"));
  EXPECT_TRUE(writer.Update());

  EXPECT_THAT(Rows(), ElementsAre("2 '' NULL NULL", "5000000000 'first' 1.5 X'6669727374'"));
}

TEST_F(SqliteServicesTest, TheModeDecidesWhatHappensToARowThatExists) {
  Run("insert into t values (1, 'old', 1, null)");
  RecordWriter writer(db_, "t");
  DefineAllColumns(writer);
  writer.SetReturning("name");
  const auto write_row = [&](RecordWriter::Mode mode) {
    writer.SetMode(mode);
    writer.Insert();
    writer.SetInt(0, 1);
    writer.SetText(1, "new");
    EXPECT_TRUE(writer.Update());
  };

  write_row(RecordWriter::Mode::InsertOrIgnore);
  EXPECT_THAT(writer.Returned(), ElementsAre(FieldsAre("name", "")));
  EXPECT_THAT(Rows(), ElementsAre("1 'old' 1.0 NULL"));

  write_row(RecordWriter::Mode::InsertOrReplace);
  EXPECT_THAT(writer.Returned(), ElementsAre(FieldsAre("name", "new")));
  EXPECT_THAT(Rows(), ElementsAre("1 'new' NULL NULL"));
}

TEST_F(SqliteServicesTest, AnUpdateWritesOnlyWhatWasSetForItsRow) {
  Run("insert into t values (1, 'a', 1, x'01'), (2, 'b', 2, x'02')");
  RecordWriter writer(db_, "t");
  DefineAllColumns(writer);
  writer.SetMode(RecordWriter::Mode::Update);

  writer.SetWhere("id=1");
  writer.Insert();
  writer.SetText(1, "changed");
  writer.SetBlob(3, {});
  EXPECT_TRUE(writer.Update());

  writer.SetWhere("id=2");
  writer.Insert();
  writer.SetDouble(2, 9.5);
  EXPECT_TRUE(writer.Update());

  EXPECT_THAT(Rows(), ElementsAre("1 'changed' 1.0 NULL", "2 'b' 9.5 X'02'"));
}

TEST_F(SqliteServicesTest, AColumnNameIsNeverSql) {
  Run("insert into t values (1, 'a', 1, null)");
  Run(R"(alter table t add column "x]""y")");
  const std::pair<const char*, bool> cases[] = {
      {"x]\"y", true}, {"name]='hacked',[amount", false}, {"name\"='hacked',\"x]\"\"y", false}};
  for (const auto& [name, exists] : cases) {
    RecordWriter writer(db_, "t");
    writer.SetMode(RecordWriter::Mode::Update);
    writer.DefineColumn(0, name);
    writer.Insert();
    writer.SetInt(0, 7);
    EXPECT_EQ(writer.Update(), exists) << name;
    EXPECT_EQ(TakeReports().empty(), exists) << name;
  }
  EXPECT_THAT(Rows(), ElementsAre("1 'a' 1.0 NULL"));
}

TEST_F(SqliteServicesTest, AWriterReportsAFailedRowAndGoesOn) {
  RecordWriter writer(db_, "later", 4000);
  writer.DefineColumn(0, "n");
  const auto write_row = [&](int32_t number) {
    writer.Insert();
    writer.SetInt(0, number);
    return writer.Update();
  };

  EXPECT_FALSE(write_row(1));
  EXPECT_THAT(TakeReports(), ElementsAre(Pair(4000, SQLITE_ERROR), Pair(603220206, 0)));

  Run("create table later (n check (n > 0))");
  EXPECT_FALSE(write_row(-1));
  EXPECT_THAT(TakeReports(), ElementsAre(Pair(1821230519, SQLITE_CONSTRAINT)));
  EXPECT_TRUE(write_row(3));
  EXPECT_EQ(RunSimpleSqlRead_Int(db_, "select sum(n) from later", 0, -1), 3);
}

TEST_F(SqliteServicesTest, AReturningRowThatCannotBeCommittedIsAFailure) {
  Run("pragma foreign_keys = on");
  Run("create table child (parent references t deferrable initially deferred)");
  RecordWriter writer(db_, "child");
  writer.DefineColumn(0, "parent");
  writer.SetReturning("rowid");
  writer.Insert();
  writer.SetInt(0, 99);
  EXPECT_FALSE(writer.Update());
  EXPECT_THAT(TakeReports(), ElementsAre(Pair(1821230519, SQLITE_CONSTRAINT)));
}

TEST_F(SqliteServicesTest, OneShotStatementsGiveTheirCodeOrTheFallback) {
  Run("insert into t (id) values (5000000000)");
  EXPECT_EQ(RunSimpleSqlRead_Int64(db_, "select id from t where id > ?", 0, -1, {1}),
            5'000'000'000);
  EXPECT_EQ(RunSimpleSqlRead_Int(db_, "select id from t where id < 0", 0, -1), -1);
  RunSqlQuiet(db_, "nonsense");
  EXPECT_THAT(TakeReports(), IsEmpty());

  EXPECT_EQ(RunSimpleSql(db_, "insert into t (id) values (5000000000)"), SQLITE_CONSTRAINT);
  EXPECT_THAT(TakeReports(), ElementsAre(Pair(1703210820, SQLITE_CONSTRAINT),
                                         Pair(1704210820, SQLITE_CONSTRAINT)));
  EXPECT_EQ(RunSimpleSql(db_, "nonsense"), SQLITE_ERROR);
  EXPECT_THAT(TakeReports(),
              ElementsAre(Pair(1702210820, SQLITE_ERROR), Pair(1703210820, SQLITE_MISUSE)));
  EXPECT_EQ(RunSimpleSqlRead_Int(db_, "nonsense", 0, -1), -1);
  EXPECT_THAT(TakeReports(),
              ElementsAre(Pair(100211010, SQLITE_ERROR), Pair(100211011, SQLITE_MISUSE)));
}

}  // namespace
}  // namespace quorvanta::SqliteServices
