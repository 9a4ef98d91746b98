#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addin/excel/async_call.h"
#include "addin/selection/retry_timer.h"
#include "addin/selection/row_identity.h"
#include "addin/selection/selection_definition.h"
#include "addin/selection/selection_field.h"
#include "addin/selection/selection_queue.h"
#include "foundation/sync/lazy.h"
#include "foundation/sync/slim_lock.h"

namespace quorvanta {

class ServerProfile;
class ZarnLibRecordset;

// The table behind a data selection. One thread loads its main fields, one more each field that a
// call adds, and a worker answers the calls that had to wait. Each of them shares the query, so
// those calls are answered even when the selection has been dropped meanwhile. Any thread may call.
class SelectionQuery : public std::enable_shared_from_this<SelectionQuery> {
 public:
  // For Configure. `select` names the selection in the error list.
  SelectionQuery(const ServerProfile& server, std::string_view select,
                 SelectionDefinition definition);

  // Makes the query and starts its main load.
  static std::shared_ptr<SelectionQuery> Configure(const ServerProfile& server,
                                                   std::string_view select,
                                                   SelectionDefinition definition);

  // How far the main load has come, as the selection's cell shows it.
  std::string Status() const;

  // Whether the main load failed, long enough ago to try another.
  bool IsDueForRetry() const { return phase_ == Phase::Failed && retry_.IsDue(); }

  void GetValue(std::string_view field, std::string_view index_type, std::string_view index,
                AsyncCall call);

  // `rows` outside the table's range means all of them.
  void GetBulkArray(int32_t rows, std::span<const std::string_view> columns, AsyncCall call);

 private:
  enum class Phase { Loading, Loaded, Failed };

  // Fields: selection_query.cpp.
  SelectionField* FindField(std::string_view name) const;
  const SelectionField* AddField(std::string_view name);
  const SelectionField* KeyFieldFor(std::string_view index_type) const;
  std::vector<SelectionField*> AllFields() const;

  // A value call that has to wait, with its arguments. Its handle is tied to the request before
  // the request is queued, so that no worker can answer it untied.
  static PooledRequest NewRequest(const SelectionField* field, const SelectionField* key_field,
                                  std::string_view index, AsyncCall call);

  // The row of a value call: `index` is a key of `key_field`, or a row number when there is none.
  static std::optional<size_t> RowNamedBy(const SelectionField* key_field, std::string_view index);

  // Answers, which are null while their data has yet to come: selection_query_answers.cpp.
  ResultBlock MetaValue(std::string_view name, std::string_view index) const;
  ResultBlock ValueIfReady(const SelectionField& field, std::optional<size_t> row) const;
  ResultBlock ValueAtIndexIfReady(const SelectionField& field, const SelectionField* key_field,
                                  std::string_view index) const;
  ResultBlock BlockIfReady(int32_t wanted_rows, std::span<const BulkColumn> columns) const;

  // The worker: selection_query_worker.cpp.
  void QueueRequest(PooledRequest request);
  void ServeRequests();
  bool Serve(SelectionRequest& request) const;
  bool AnswerExtract(SelectionRequest& request) const;
  bool AnswerBulk(SelectionRequest& request) const;

  // The loaders: selection_query_loaders.cpp.
  void StartMainLoad();
  friend void SelectionQuery_FetchThreadProc(SelectionQuery& query);
  bool FetchAll();
  void EndMainLoad(bool succeeded);
  void StartColumnLoadIfDue(SelectionField& field);
  friend void SelectionQuery_ColumnThreadProc(SelectionQuery& query, SelectionField& field);
  const Column& IdentityValues(size_t column) const;
  size_t IdentityFields() const;
  bool FetchColumn(SelectionField& field) const;
  void EndColumnLoad(SelectionField& field, bool succeeded);
  std::unique_ptr<ZarnLibRecordset> RunSql(const std::string& sql) const;
  void ReportFailedFetch() const;
  void ReportRowsWithoutValue(std::string_view field, size_t rows) const;

  const ServerProfile& server_;
  const std::string select_;
  const SelectionDefinition definition_;

  std::atomic<Phase> phase_ = Phase::Loading;
  std::atomic<size_t> row_count_ = 0;  // Read so far. No row can be had before the load has ended.
  RetryTimer retry_;

  // Fields are never removed, so a pointer to one lasts as long as the query.
  const std::vector<std::unique_ptr<SelectionField>> main_fields_;

  // What the main rows are known by: a column for each main field, and then one for each column of
  // the order that the main query gave after them. Set by the main load.
  std::vector<IdentityColumn> identities_;
  Lazy<size_t> identity_fields_;  // Once the main load has ended.
  mutable SlimLock extra_fields_lock_;
  std::vector<std::unique_ptr<SelectionField>> extra_fields_;

  SelectionQueue queue_;
};

}  // namespace quorvanta
