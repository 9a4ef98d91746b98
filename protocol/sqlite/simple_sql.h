// Statements that are run once. Only the first statement of a text is run. A `site` is the flow id
// under which a failure to prepare is reported; later failures get the next number, and 0 chooses
// a common one.
#pragma once

#include <cstdint>
#include <string_view>

#include "protocol/sqlite/statement.h"

namespace quorvanta::SqliteServices {

// SQLite's result code, which is 0 for success.
int RunSimpleSql(const SqliteServices_DbConnection& connection, std::string_view sql);

// For a statement that is expected to fail at times: reports nothing.
void RunSqlQuiet(const SqliteServices_DbConnection& connection, std::string_view sql);

// The first column of the first row; `fallback` when there is no row or the query fails.
int64_t RunSimpleSqlRead_Int64(const SqliteServices_DbConnection& connection, std::string_view sql,
                               uint32_t site, int64_t fallback, const Parameters& parameters = {});
int32_t RunSimpleSqlRead_Int(const SqliteServices_DbConnection& connection, std::string_view sql,
                             uint32_t site, int32_t fallback);

}  // namespace quorvanta::SqliteServices
