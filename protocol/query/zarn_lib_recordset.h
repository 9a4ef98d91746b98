#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/text/rstring.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/query/column_block.h"

namespace quorvanta {

enum class RecordsetMode {
  Sql = 1,
  SqlWithOption24 = 5,
};

using QueryParameter = std::variant<std::string, int32_t, int64_t, double>;

// What may be added to a query before it is fetched. Whatever is 0 or empty is not sent. The
// numbered options travel in the field of their number and mean something to the server alone.
struct QuerySettings {
  int32_t row_limit = -1;
  std::vector<QueryParameter> parameters;
  int32_t option_16 = 0;
  std::string option_18;
  int32_t option_23 = 0;
  int32_t option_46 = 0;
  std::string table_text;
  const ZarnLibClient* appended = nullptr;  // Its packet is embedded in the request.

  uint32_t endpoint_id = 0;
  std::string pipe_name;
  int32_t receive_timeout_s = 0;
  bool option_flag = false;
  bool no_fetch = false;  // Send nothing.
};

enum class FetchFailure {
  None,
  NoRoad,
  NoResponse,
  HttpStatus,  // One outside 200 to 299.
  ErrorReply,
  EmptyReply,
  DamagedReply,
};

// One query and a cursor over its result. The query runs, once, in the first call that needs its
// answer, and blocks until the whole reply is there. Belongs to one thread.
//
//   ZarnLibRecordset rows(RecordsetMode::Sql, "select pid from products", "Loader", proxy);
//   for (; !rows.IsEof(); rows.MoveNext()) Use(rows.GetLong(0));
//   if (rows.Failed()) ...
class ZarnLibRecordset {
 public:
  // `proxy` may be null; otherwise it must last until the query has run.
  ZarnLibRecordset(RecordsetMode mode, std::string_view query, std::string_view client_name,
                   const ZarnLibProxy* proxy);
  ZarnLibRecordset(const ZarnLibRecordset&) = delete;
  ZarnLibRecordset& operator=(const ZarnLibRecordset&) = delete;

  QuerySettings& Settings() { return settings_; }

  // A query that failed is at its end at once, like one that found no rows.
  bool IsEof();
  void MoveNext();
  void ResetCursor();

  FetchFailure Failure();
  bool Failed() { return Failure() != FetchFailure::None; }
  const ZarnLibRequestResult& Result() const { return result_; }
  bool TimedOut() const { return client_.TimedOut(); }

  // Never more than the reply has bytes, so it is safe to reserve room by.
  size_t RowCount();
  size_t ColumnCount();

  // Columns count from 0, in the order of the select list. Names match in any case.
  std::optional<int> GetColumnIndex(std::string_view name);
  std::optional<std::string_view> GetColumnName(int column);

  // A cell of the current row as it was coded, None when there is none. Allocates nothing: a text
  // lies in the reply, and lasts as long as the record set.
  CompactValue GetCell(int column);

  // False for a column that does not exist. A cell without a value leaves `value` as it is.
  bool GetValue(int column, ZarnLibValue& value);

  // Converted as a tagged value converts. No value gives 0 or the empty text.
  int32_t GetLong(int column) { return ValueOf(column).AsLong(); }
  double GetDouble(int column) { return ValueOf(column).AsDouble(); }
  RString GetString(int column) { return RString(ValueOf(column)); }
  int32_t GetLongByName(std::string_view name);

  // Null for a column that does not exist or was detached. A detached block has its own copy of its
  // bytes, and the other columns keep their numbers.
  ZarnLibClientDATC* GetBlock(int column);
  std::unique_ptr<ZarnLibClientDATC> DetachBlock(int column);

 private:
  enum class State { NotFetched, OnRow, AtEnd };

  void EnsureFetched() {
    if (state_ == State::NotFetched) Fetch();
  }
  void Fetch();
  FetchFailure RunQuery();

  FetchFailure FetchSql();
  void BeginRequest(std::string_view verb);
  void WriteSqlRequest();
  FetchFailure Send(const ZarnLibTransactOptions* options);
  FetchFailure CollectBlocks();

  bool HasColumn(int column) const;
  ZarnLibValue ValueOf(int column);

  const RecordsetMode mode_;
  const std::string query_;
  QuerySettings settings_;

  ZarnLibClient client_;
  ZarnLibRequestResult result_;
  FetchFailure failure_ = FetchFailure::None;

  std::vector<std::unique_ptr<ZarnLibClientDATC>> blocks_;  // They refer into the client's reply.
  size_t row_count_ = 0;
  size_t row_ = 0;
  State state_ = State::NotFetched;
};

}  // namespace quorvanta
