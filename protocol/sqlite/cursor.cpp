#include "protocol/sqlite/cursor.h"

#include <sqlite3.h>

#include "protocol/client/zarn_lib_client.h"

namespace quorvanta::SqliteServices {
namespace {

constexpr uint32_t kPrepareSite = 1602210918;
constexpr uint32_t kStepSite = 1603210918;

}  // namespace

Cursor::Cursor(const SqliteServices_DbConnection& connection, std::string_view sql,
               const Parameters& parameters)
    : statement_(connection) {
  if (statement_.Prepare(sql, kPrepareSite) != SQLITE_OK) state_ = State::AtEnd;
  statement_.Bind(parameters, kPrepareSite);
}

void Cursor::BindInt64(int number, int64_t value) { statement_.Bind(number, value, kPrepareSite); }

bool Cursor::IsEof() {
  if (state_ == State::BeforeFirstStep) Step();
  return state_ == State::AtEnd;
}

// Never steps beyond the end, where SQLite would start the query again.
void Cursor::MoveNext() {
  if (!IsEof()) Step();
}

void Cursor::Step() {
  state_ = statement_.Next(kStepSite) == Statement::Step::Row ? State::OnRow : State::AtEnd;
}

int32_t Cursor::GetInt(int column) const { return sqlite3_column_int(statement_.Get(), column); }

RString Cursor::GetString(int column) const { return RString(statement_.ColumnText(column)); }

ZarnLibValue Cursor::GetValue(int column) const {
  ZarnLibValue value;
  switch (sqlite3_column_type(statement_.Get(), column)) {
    case SQLITE_INTEGER:
      value.SetInt64(sqlite3_column_int64(statement_.Get(), column));
      break;
    case SQLITE_FLOAT:
      value.SetDouble(sqlite3_column_double(statement_.Get(), column));
      break;
    case SQLITE_TEXT:
      value.SetText(statement_.ColumnText(column));
      break;
    case SQLITE_BLOB:
      value.SetText(AsText(statement_.ColumnBlob(column)));
      break;
    default:
      value.SetNull();
  }
  return value;
}

bool Cursor::GetPacket(int column, ZarnLibClient& client, PacketAs role) const {
  if (sqlite3_column_type(statement_.Get(), column) != SQLITE_BLOB) return false;
  if (role == PacketAs::Reply) {
    client.AttachRxBuffer(statement_.ColumnBlob(column), Attach::Copy);
  } else {
    client.AttachTxBuffer(statement_.ColumnBlob(column), Attach::Copy);
  }
  return true;
}

}  // namespace quorvanta::SqliteServices
