#include "protocol/sqlite/statement.h"

#include <sqlite3.h>

#include "protocol/diagnostics/debug_frame.h"
#include "protocol/diagnostics/flow_error.h"

namespace quorvanta::SqliteServices {
namespace {

constexpr uint32_t kSqlField = 111;
constexpr uint32_t kExtendedErrorField = 112;
constexpr uint32_t kMessageField = 113;

struct Binder {
  int operator()(std::nullptr_t) const { return sqlite3_bind_null(statement, number); }
  int operator()(int32_t value) const { return sqlite3_bind_int(statement, number, value); }
  int operator()(int64_t value) const { return sqlite3_bind_int64(statement, number, value); }
  int operator()(double value) const { return sqlite3_bind_double(statement, number, value); }
  int operator()(const std::string& text) const { return Text(text, SQLITE_TRANSIENT); }
  int operator()(std::string_view text) const { return Text(text, SQLITE_STATIC); }
  int operator()(const std::vector<uint8_t>& blob) const { return Blob(blob, SQLITE_TRANSIENT); }
  int operator()(ByteSpan blob) const { return Blob(blob, SQLITE_STATIC); }

  // SQLite would take the null pointer of an empty view for a null.
  int Text(std::string_view text, sqlite3_destructor_type keeping) const {
    return sqlite3_bind_text64(statement, number, text.empty() ? "" : text.data(), text.size(),
                               keeping, SQLITE_UTF8);
  }

  int Blob(ByteSpan blob, sqlite3_destructor_type keeping) const {
    return sqlite3_bind_blob64(statement, number, blob.data(), blob.size(), keeping);
  }

  sqlite3_stmt* statement;
  int number;
};

}  // namespace

void Statement::Finaliser::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

int Statement::Prepare(std::string_view sql, uint32_t site) {
  Discard();
  sql_ = sql;
  sqlite3_stmt* prepared = nullptr;
  const int code = sqlite3_prepare_v2(database_, sql_.c_str(), -1, &prepared, nullptr);
  handle_.reset(prepared);
  return Checked(code, site);
}

int Statement::Finalise(uint32_t site) {
  return Checked(sqlite3_finalize(handle_.release()), site);
}

bool Statement::Bind(int number, const BoundValue& value, uint32_t site) {
  return handle_ && Checked(std::visit(Binder{Get(), number}, value), site) == SQLITE_OK;
}

void Statement::Bind(const Parameters& parameters, uint32_t site) {
  if (!handle_) return;
  int number = 0;
  for (const Parameter& parameter : parameters) {
    Checked(std::visit(Binder{Get(), ++number}, parameter), site);
  }
}

void Statement::ClearBindings(uint32_t site) {
  if (handle_) Checked(sqlite3_clear_bindings(Get()), site);
}

Statement::Step Statement::Next(uint32_t site) {
  const int code = sqlite3_step(Get());
  if (code == SQLITE_ROW) return Step::Row;
  if (code == SQLITE_DONE) return Step::Done;
  Checked(code, site);
  return Step::Failed;
}

bool Statement::Reset(uint32_t site) { return Checked(sqlite3_reset(Get()), site) == SQLITE_OK; }

std::string_view Statement::ColumnText(int column) const {
  const auto* const text = reinterpret_cast<const char*>(sqlite3_column_text(Get(), column));
  return {text, static_cast<size_t>(sqlite3_column_bytes(Get(), column))};
}

ByteSpan Statement::ColumnBlob(int column) const {
  const auto* const blob = static_cast<const uint8_t*>(sqlite3_column_blob(Get(), column));
  return {blob, static_cast<size_t>(sqlite3_column_bytes(Get(), column))};
}

int Statement::Checked(int code, uint32_t site, std::source_location caller) const {
  if (code == SQLITE_OK || site == kQuiet) return code;
  const int32_t extended_code = sqlite3_extended_errcode(database_);
  const std::string message = sqlite3_errmsg(database_);

  RSDebugFrame frame("DATS", "Base", caller.function_name());
  const RSDebugVariable watched_sql(frame, kSqlField, "Sql", sql_.c_str());
  const RSDebugVariable watched_code(frame, kExtendedErrorField, "ExtendedError", &extended_code);
  const RSDebugVariable watched_message(frame, kMessageField, message_name_, message.c_str());
  RSFlow_Error(site, code, FlowErrorType::Sqlite);
  return code;
}

}  // namespace quorvanta::SqliteServices
