#include "protocol/sqlite/record_writer.h"

#include <sqlite3.h>

#include <utility>

#include "foundation/text/ascii.h"
#include "protocol/diagnostics/flow_error.h"

namespace quorvanta::SqliteServices {
namespace {

constexpr uint32_t kCommonSite = 800210923;
constexpr uint32_t kStepSite = 1821230519;
constexpr uint32_t kNoStatementSite = 603220206;

// Brackets have no way to hold a closing bracket, so such a name gets SQL's own quotes.
std::string Quoted(const std::string& name) {
  if (name.find(']') == std::string::npos) return '[' + name + ']';
  std::string quoted = "\"";
  for (const char c : name) quoted.append(c == '"' ? 2 : 1, c);
  return quoted + '"';
}

void AddToList(std::string& list, std::string_view item) {
  if (!list.empty()) list += ',';
  list += item;
}

}  // namespace

RecordWriter::RecordWriter(const SqliteServices_DbConnection& connection, std::string_view table,
                           uint32_t site)
    : table_(table), site_(site == 0 ? kCommonSite : site), statement_(connection) {}

void RecordWriter::SetMode(Mode mode) {
  if (mode != std::exchange(mode_, mode)) statement_is_reusable_ = false;
}

void RecordWriter::SetReturning(std::string_view columns) {
  returning_ = columns;
  statement_is_reusable_ = false;
}

void RecordWriter::DefineColumn(int index, std::string_view name, uint32_t type) {
  if (index < 0 || index >= kMaxColumns) return;
  if (index >= std::ssize(columns_)) columns_.resize(static_cast<size_t>(index) + 1);
  *ColumnAt(index) = {std::string(name), type};
  statement_is_reusable_ = false;
}

void RecordWriter::Insert() {
  ++rows_begun_;
  returned_.clear();
  for (Column& column : columns_) column.value.reset();

  // An update is prepared once its columns are known.
  if (mode_ == Mode::Update) return;
  if (!statement_is_reusable_) {
    statement_is_reusable_ = statement_.Prepare(InsertSql(), site_) == SQLITE_OK;
  }
  statement_.ClearBindings(site_ + 1);
}

void RecordWriter::SetText(int index, std::string_view text, Keep keep) {
  Set(index, keep == Keep::Copy ? BoundValue(std::string(text)) : BoundValue(text));
}

void RecordWriter::SetBlob(int index, ByteSpan bytes, Keep keep) {
  if (bytes.empty()) return Set(index, nullptr);
  if (const Column* column = ColumnAt(index); !column || column->type != kBlobColumn) return;
  Set(index,
      keep == Keep::Copy ? BoundValue(std::vector(bytes.begin(), bytes.end())) : BoundValue(bytes));
}

bool RecordWriter::Update() {
  if (mode_ == Mode::Update && statement_.Prepare(UpdateSql(), site_) != SQLITE_OK) return false;
  if (!statement_) {
    RSFlow_ErrorPlain(kNoStatementSite);
    return false;
  }
  if (!BindValues()) return false;

  if (statement_.Next(kStepSite) == Statement::Step::Failed) {
    statement_.Reset(Statement::kQuiet);
    return false;
  }
  CollectReturned();
  return statement_.Reset(kStepSite);
}

RecordWriter::Column* RecordWriter::ColumnAt(int index) {
  return index >= 0 && index < std::ssize(columns_) ? &columns_[static_cast<size_t>(index)]
                                                    : nullptr;
}

void RecordWriter::Set(int index, BoundValue value) {
  if (Column* const column = ColumnAt(index)) column->value = std::move(value);
}

std::string RecordWriter::InsertSql() const {
  std::string names;
  std::string marks;
  for (const Column& column : columns_) {
    AddToList(names, Quoted(column.name));
    AddToList(marks, "?");
  }
  return (mode_ == Mode::InsertOrIgnore ? "insert or ignore into " : "insert or replace into ") +
         table_ + " (" + names + ") values (" + marks + ")" +
         (returning_.empty() ? "" : " returning " + returning_);
}

std::string RecordWriter::UpdateSql() const {
  std::string assignments;
  for (const Column& column : columns_) {
    if (column.value) AddToList(assignments, Quoted(column.name) + "=?");
  }
  return "update " + table_ + " set " + assignments + (where_.empty() ? "" : " where " + where_);
}

// An insert has a parameter for every column, an update only for those with a value.
bool RecordWriter::BindValues() {
  int number = 0;
  for (const Column& column : columns_) {
    if (column.value || mode_ != Mode::Update) ++number;
    if (column.value && !statement_.Bind(number, *column.value, site_ + 1)) return false;
  }
  return true;
}

// A row that was ignored returns empty values.
void RecordWriter::CollectReturned() {
  for (int column = 0; column < sqlite3_column_count(statement_.Get()); ++column) {
    returned_.push_back({std::string(ViewOf(sqlite3_column_name(statement_.Get(), column))),
                         std::string(statement_.ColumnText(column))});
  }
}

}  // namespace quorvanta::SqliteServices
