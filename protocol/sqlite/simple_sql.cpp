#include "protocol/sqlite/simple_sql.h"

#include <sqlite3.h>

namespace quorvanta::SqliteServices {
namespace {

constexpr uint32_t kPrepareSite = 1702210820;
constexpr uint32_t kStepSite = 1703210820;
constexpr uint32_t kFinaliseSite = 1704210820;
constexpr uint32_t kCommonReadInt64Site = 820220202;
constexpr uint32_t kCommonReadIntSite = 100211010;

}  // namespace

int RunSimpleSql(const SqliteServices_DbConnection& connection, std::string_view sql) {
  Statement statement(connection, Statement::kOneShotMessageName);
  const int prepared = statement.Prepare(sql, kPrepareSite);
  statement.Next(kStepSite);
  const int finalised = statement.Finalise(kFinaliseSite);  // Repeats the error of the step.
  return prepared != SQLITE_OK ? prepared : finalised;
}

void RunSqlQuiet(const SqliteServices_DbConnection& connection, std::string_view sql) {
  Statement statement(connection);
  statement.Prepare(sql, Statement::kQuiet);
  statement.Next(Statement::kQuiet);
}

int64_t RunSimpleSqlRead_Int64(const SqliteServices_DbConnection& connection, std::string_view sql,
                               uint32_t site, int64_t fallback, const Parameters& parameters) {
  if (site == 0) site = kCommonReadInt64Site;
  Statement statement(connection, Statement::kOneShotMessageName);
  statement.Prepare(sql, site);
  statement.Bind(parameters, site);
  const bool found = statement.Next(site + 1) == Statement::Step::Row;
  const int64_t number = found ? sqlite3_column_int64(statement.Get(), 0) : fallback;
  statement.Finalise(site + 1);
  return number;
}

int32_t RunSimpleSqlRead_Int(const SqliteServices_DbConnection& connection, std::string_view sql,
                             uint32_t site, int32_t fallback) {
  return static_cast<int32_t>(
      RunSimpleSqlRead_Int64(connection, sql, site == 0 ? kCommonReadIntSite : site, fallback));
}

}  // namespace quorvanta::SqliteServices
