#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/rstring.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/query/column_block.h"
#include "protocol/query/query_settings.h"

namespace quorvanta {

class ExtensionColumns;
class ZarnLibQueryStepExe;

// What a record set asks for. Only SQL and local steps give rows; the others end at once.
enum class RecordsetMode {
  Sql = 1,
  Table = 3,   // The query is the name of a table.
  Bucket = 4,  // The query is the name of a bucket.
  SqlWithOption24 = 5,
  LocalSteps = 6,  // The first of the steps is run on a cached table.
  Steps = 8,       // The server runs the steps.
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
  ~ZarnLibRecordset();

  QuerySettings& Settings() { return settings_; }

  // A query that failed is at its end at once, like one that found no rows.
  bool IsEof();
  void MoveNext();
  void ResetCursor();

  FetchFailure Failure();
  bool Failed() { return Failure() != FetchFailure::None; }
  const ZarnLibRequestResult& Result() const { return result_; }
  bool TimedOut() const { return client_.TimedOut(); }

  // This process's, if it has one, once SQL has been sent without a proxy.
  QueryExchangeArea* Area() const { return area_; }

  // Of the column blocks. Never more than the reply has bytes, so it is safe to reserve room by.
  size_t RowCount();
  size_t ColumnCount();

  // Columns count from 0, in the order of the select list. Names match in any case. A name that
  // the result does not have may be found in the table's definition, or be an extension column.
  std::optional<int> GetColumnIndex(std::string_view name);
  std::optional<std::string_view> GetColumnName(int column);

  // The current row's cell in a column block as it was coded, None when there is none. Allocates
  // nothing: a text lies in the reply, and lasts as long as the record set.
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
  std::optional<int> FindBlock(std::string_view name) const;
  ZarnLibValue ValueOf(int column);

  // In recordset_other_modes.cpp.
  FetchFailure FetchTable();
  FetchFailure FetchBucket();
  FetchFailure FetchSteps();
  FetchFailure RunLocalSteps();
  void FollowLocalSteps();

  // In recordset_other_columns.cpp.
  const ColumnList& DefinedColumns() const;
  std::optional<int> FindDefinedColumn(std::string_view name) const;
  std::optional<int> FindExtensionColumn(std::string_view name);
  bool GetListedValue(int column, ZarnLibValue& value);
  bool GetValueWithoutBlock(int column, ZarnLibValue& value);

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

  QueryExchangeArea* area_ = nullptr;
  std::unique_ptr<ZarnLibQueryStepExe> local_steps_;
  std::unique_ptr<ExtensionColumns> extensions_;
};

}  // namespace quorvanta
