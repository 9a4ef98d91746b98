// The threads that fill a query from its server. However a load ends, it settles what it was
// loading and tells the worker, so no call waits for ever.
#include <string>
#include <utility>
#include <vector>

#include "addin/config/error_list.h"
#include "addin/config/server_profile.h"
#include "addin/selection/column_reader.h"
#include "addin/selection/row_pairing.h"
#include "addin/selection/selection_query.h"
#include "foundation/sync/thread.h"
#include "foundation/system/exception_barrier.h"

namespace quorvanta {
namespace {

constexpr std::string_view kClientName = "Excel DSA";
constexpr size_t kRowsPerProgressStep = 100;

template <typename Body>
bool TryToStartThread(Body body) {
  bool started = false;
  RunGuarded([&] { started = StartThread(std::move(body)); });
  return started;
}

}  // namespace

void SelectionQuery_FetchThreadProc(SelectionQuery& query) {
  bool succeeded = false;
  RunGuarded([&] { succeeded = query.FetchAll(); });
  query.EndMainLoad(succeeded);
}

void SelectionQuery::StartMainLoad() {
  const auto loader = [query = shared_from_this()] { SelectionQuery_FetchThreadProc(*query); };
  if (definition_.table.empty()) {
    phase_ = Phase::Loaded;
  } else if (!TryToStartThread(loader)) {
    EndMainLoad(false);
  }
}

bool SelectionQuery::FetchAll() {
  const MainSqlText sql = MainSql(definition_);
  const std::unique_ptr<ZarnLibRecordset> records = RunSql(sql.text);
  if (!records || records->Failed() || main_fields_.empty()) return false;
  if (records->IsEof()) return true;
  if (records->ColumnCount() < main_fields_.size() + sql.order_columns) return false;

  std::vector<ColumnReader> readers;
  for (const FieldDefinition& field : definition_.fields) {
    readers.emplace_back(*records, readers.size(), field.kind);
  }
  const size_t all_rows = records->RowCount();
  for (size_t rows = kRowsPerProgressStep; rows <= all_rows; rows += kRowsPerProgressStep) {
    for (ColumnReader& reader : readers) reader.ReadUpTo(rows);
    row_count_ = rows;
  }
  for (size_t i = 0; i < readers.size(); ++i) {
    readers[i].ReadUpTo(all_rows);
    const bool shown = readers[i].KeptEachValue();
    main_fields_[i]->SetLoaded(std::move(readers[i]).Finish());
    identities_.push_back(shown ? ShownIdentity(main_fields_[i]->Values().Kind())
                                : ReadOwnIdentity(*records, i));
  }
  for (size_t column = readers.size(); column < readers.size() + sql.order_columns; ++column) {
    identities_.push_back(ReadOwnIdentity(*records, column));
  }
  // Where the main fields tell the rows apart, the order's columns are not needed after all.
  if (sql.order_columns > 0 && IdentityFields() != kFieldsDoNotTellRowsApart) {
    identities_.resize(main_fields_.size());
  }
  row_count_ = all_rows;
  return true;
}

void SelectionQuery::EndMainLoad(bool succeeded) {
  if (!succeeded) {
    ReportFailedFetch();
    row_count_ = 0;
    retry_.Start();
  }
  phase_ = succeeded ? Phase::Loaded : Phase::Failed;
  queue_.AnnounceData();

  // A field that is added from now on starts its own loader.
  const SharedLock reading(extra_fields_lock_);
  for (const auto& field : extra_fields_) StartColumnLoadIfDue(*field);
}

void SelectionQuery_ColumnThreadProc(SelectionQuery& query, SelectionField& field) {
  bool succeeded = false;
  RunGuarded([&] { succeeded = query.FetchColumn(field); });
  query.EndColumnLoad(field, succeeded);
}

// Values are placed by the keys of the main load, so there is nothing to fetch without its rows.
void SelectionQuery::StartColumnLoadIfDue(SelectionField& field) {
  if (phase_ != Phase::Loaded || row_count_ == 0 || !field.BeginLoad()) return;
  const auto loader = [query = shared_from_this(), &field] {
    SelectionQuery_ColumnThreadProc(*query, field);
  };
  if (!TryToStartThread(loader)) EndColumnLoad(field, false);
}

const Column& SelectionQuery::IdentityValues(size_t column) const {
  const IdentityColumn& identity = identities_[column];
  return identity.shown ? main_fields_[column]->Values() : identity.values;
}

// The fewest main fields, counted from the first, that tell the rows apart. Learnt once, as the
// rows never change.
size_t SelectionQuery::IdentityFields() const {
  return identity_fields_.Get([this] {
    if (identities_.front().shown && !main_fields_.front()->MayRepeatValues()) return size_t{1};
    std::vector<const Column*> fields;
    for (size_t i = 0; i < main_fields_.size(); ++i) fields.push_back(&IdentityValues(i));
    return CountFieldsThatTellRowsApart(fields);
  });
}

// True when the server said what the field holds, or that it has no such field.
bool SelectionQuery::FetchColumn(SelectionField& field) const {
  const size_t identity_fields = IdentityFields();
  const bool with_order_columns = identities_.size() > main_fields_.size();
  ColumnSql sql = ExtraColumnSql(definition_, field.Name(), identity_fields, with_order_columns);
  if (sql.text.size() > kLongestSql && with_order_columns) {
    sql = ExtraColumnSql(definition_, field.Name(), identity_fields, false);
  }
  const std::unique_ptr<ZarnLibRecordset> records = RunSql(sql.text);
  if (!records || (records->Failed() && records->Failure() != FetchFailure::ErrorReply)) {
    return false;
  }
  if (records->IsEof()) {
    field.SetUnknown();
    return true;
  }
  if (records->ColumnCount() < sql.column_count) return false;

  // The main query gave the same columns first, so each is read in the form that its own was.
  std::vector<Column> identities;
  std::vector<const Column*> offered, wanted;
  for (size_t i = 0; i < sql.identity_columns; ++i) {
    identities.push_back(ReadIdentity(*records, i, identities_[i].form));
    wanted.push_back(&IdentityValues(i));
  }
  for (const Column& identity : identities) offered.push_back(&identity);

  Column values = ColumnReader(*records, sql.column_count - 1, FieldKind::Undecided).Finish();
  PlacedColumn placed = PlaceByRow(std::move(values), offered, wanted,
                                   /*wanted_differ=*/sql.identity_columns == identity_fields);
  const size_t rows_without_value = placed.rows_without_value;
  if (rows_without_value > 0) ReportRowsWithoutValue(field.Name(), rows_without_value);
  field.SetLoaded(std::move(placed.values));
  return true;
}

void SelectionQuery::EndColumnLoad(SelectionField& field, bool succeeded) {
  if (!succeeded) {
    ReportFailedFetch();
    field.SetFailed();
  }
  queue_.AnnounceData();
}

// Blocks until the reply is there. Null for a query that cannot be sent.
std::unique_ptr<ZarnLibRecordset> SelectionQuery::RunSql(const std::string& sql) const {
  const std::shared_ptr<const ZarnLibProxy> proxy = ServerProfile_GetZarnProxy(server_);
  if (!proxy || sql.size() > kLongestSql) return nullptr;
  auto records =
      std::make_unique<ZarnLibRecordset>(RecordsetMode::Sql, sql, kClientName, proxy.get());
  records->IsEof();  // Runs the query while the node is still held.
  return records;
}

void SelectionQuery::ReportFailedFetch() const {
  RunGuarded([this] { ExcelErrors_Add("DataSelection (" + select_ + ") could not be fetched"); });
}

void SelectionQuery::ReportRowsWithoutValue(std::string_view field, size_t rows) const {
  RunGuarded([&] {
    ExcelErrors_Add("DataSelection (" + select_ + ") answers #NULL! for " + std::string(field) +
                    " in " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
                    ", which could not be found again or told from others");
  });
}

}  // namespace quorvanta
