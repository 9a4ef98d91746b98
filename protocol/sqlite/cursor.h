#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/text/rstring.h"
#include "foundation/value/zarn_lib_value.h"
#include "protocol/sqlite/statement.h"

namespace quorvanta {

class ZarnLibClient;

namespace SqliteServices {

// The rows of one query. A failure is reported as a flow error and ends them. Belongs to one thread
// at a time.
//
//   for (Cursor rows(connection, "select id from t"); !rows.IsEof(); rows.MoveNext()) ...
class Cursor {
 public:
  enum class PacketAs { Request, Reply };

  Cursor(const SqliteServices_DbConnection& connection, std::string_view sql,
         const Parameters& parameters = {});

  // Before the first IsEof or MoveNext, which runs the query. Parameters count from 1.
  void BindInt64(int number, int64_t value);

  bool IsEof();
  void MoveNext();

  // Columns of the current row, counted from 0.
  int32_t GetInt(int column) const;
  RString GetString(int column) const;
  ZarnLibValue GetValue(int column) const;  // A blob becomes a text.

  // Copies a blob into `client`. False for a column that holds anything else.
  bool GetPacket(int column, ZarnLibClient& client, PacketAs role) const;

 private:
  enum class State { BeforeFirstStep, OnRow, AtEnd };

  void Step();

  Statement statement_;
  State state_ = State::BeforeFirstStep;
};

}  // namespace SqliteServices
}  // namespace quorvanta
