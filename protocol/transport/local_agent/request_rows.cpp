#include "protocol/transport/local_agent/request_rows.h"

#include <sqlite3.h>

#include <variant>

#include "foundation/system/process.h"
#include "foundation/text/string_printf.h"
#include "foundation/time/rdate_time.h"
#include "protocol/sqlite/cursor.h"
#include "protocol/sqlite/record_writer.h"
#include "protocol/sqlite/simple_sql.h"

namespace quorvanta {
namespace {

using namespace SqliteServices;

// A request is finished from state 16 on; 17 is that of one that its client has taken back.
constexpr int32_t kWaitingState = 0;
constexpr int32_t kNormalPriority = 50;

struct Cell {
  std::string_view column;
  std::variant<int64_t, double, std::string_view, ByteSpan> value;
};

void Set(RecordWriter& row, int index, int64_t value) { row.SetInt64(index, value); }
void Set(RecordWriter& row, int index, double value) { row.SetDouble(index, value); }
void Set(RecordWriter& row, int index, std::string_view text) { row.SetText(index, text); }
void Set(RecordWriter& row, int index, ByteSpan bytes) {
  row.SetBlob(index, bytes, RecordWriter::Keep::Reference);
}

bool InsertRow(const SqliteServices_DbConnection& database, std::string_view table,
               std::span<const Cell> cells) {
  RecordWriter row(database, table);
  for (int index = 0; const Cell& cell : cells) {
    const bool blob = std::holds_alternative<ByteSpan>(cell.value);
    row.DefineColumn(index++, cell.column, blob ? RecordWriter::kBlobColumn : 0);
  }
  row.Insert();
  for (int index = 0; const Cell& cell : cells) {
    std::visit([&](auto value) { Set(row, index++, value); }, cell.value);
  }
  return row.Update();
}

std::string WithdrawalOf(int64_t id) {
  return StringPrintf("update zlcrequest set state=17 where reqid=%lld", id);
}

}  // namespace

bool RequestRows::Write(const LocalAgentRequest& request, const LocalAgent& agent) const {
  const double now = RSGeneral_UtcNow();
  const Cell payload[] = {
      {"reqid", id_},
      {"userdata", request.packet},
      {"extradata", request.context},
      {"rve", now},
  };
  const Cell entry[] = {
      {"reqid", id_},
      {"envid", static_cast<int32_t>(request.endpoint_id)},
      {"bucket", std::string_view(request.bucket)},
      {"state", kWaitingState},
      {"reqrve", now},
      {"priority", kNormalPriority},
      {"reqagentid", agent.id},
      {"lockagent", 0},
      {"locktid", 0},
      {"txntype", request.Verb()},
      {"parentreqid", request.parent_id},
      {"dbtype", 0},
  };

  // The payload comes first, because the agent may start as soon as it sees the request.
  const ExclusiveLock lock(database_.lock);
  return InsertRow(database_, "zlcRequestPayload", payload) &&
         InsertRow(database_, "zlcRequest", entry);
}

bool RequestRows::IsFinished() const {
  const ExclusiveLock lock(database_.lock);
  Cursor row(database_, "select state from zlcrequest where reqid=? and state >= 16", {id_});
  return !row.IsEof();
}

bool RequestRows::ReadReply(ZarnLibClient& reply) const {
  enum { kReplyColumn, kExtendedColumn };
  const ExclusiveLock lock(database_.lock);
  Cursor row(database_, "select replydata, extendeddata from zlcreplypayload where reqid=?", {id_});
  if (row.IsEof()) return false;
  row.GetPacket(kExtendedColumn, reply, Cursor::PacketAs::Request);
  row.GetPacket(kReplyColumn, reply, Cursor::PacketAs::Reply);
  return true;
}

void RequestRows::Withdraw() const {
  const ExclusiveLock lock(database_.lock);
  RunSimpleSql(database_, WithdrawalOf(id_));
}

bool RequestRows::WithdrawIfUnlocked() const {
  // In one statement, so that no agent can start on a request that then goes by another road too.
  const ExclusiveLock lock(database_.lock);
  const std::string sql = WithdrawalOf(id_) + " and lockagent=0 and state < 16";
  return RunSimpleSql(database_, sql) == SQLITE_OK && sqlite3_changes(database_.handle) > 0;
}

void RequestRows::ReleaseIfAgentDead() const {
  const ExclusiveLock lock(database_.lock);
  const int64_t agent = RunSimpleSqlRead_Int64(
      database_, "select lockagent from zlcrequest where reqid=?", 0, 0, {id_});
  if (agent == 0 || IsProcessAlive(static_cast<uint32_t>(agent)) != Liveness::Gone) return;
  RunSimpleSql(database_,
               StringPrintf("update zlcrequest set lockagent=0 where state <> 5 and reqid=%lld"
                            " and lockagent=%lld",
                            id_, agent));
}

}  // namespace quorvanta
