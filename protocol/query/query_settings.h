#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/value/value_records.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/query/query_step.h"

namespace quorvanta {

class ZarnLibHost;
struct SqliteServices_DbConnection;

using QueryParameter = std::variant<std::string, int32_t, int64_t, double>;

// Where a record set looks for the value of a column.
enum class ValueSource { Result = 0, ListThenResult = 1, ListOnly = 2 };

// What may be added to a query before it is fetched. Whatever is 0 or empty is not sent. The
// numbered options travel in the field of their number and mean something to the server alone.
// What a plain pointer points to must last as long as the record set.
struct QuerySettings {
  int32_t row_limit = -1;
  std::vector<QueryParameter> parameters;
  int32_t option_16 = 0;
  std::string option_18;
  int32_t option_23 = 0;
  int32_t option_46 = 0;
  std::string table_text;                   // Also names the table whose definition is consulted.
  std::unique_ptr<ZarnLibClient> data_set;  // Its fields are copied into the request.
  const ZarnLibClient* appended = nullptr;  // Its packet is embedded in the request.

  ZarnLibHost* host = nullptr;
  uint32_t endpoint_id = 0;
  std::string pipe_name;
  int32_t receive_timeout_s = 0;
  bool option_flag = false;
  bool no_fetch = false;  // Send nothing.

  // For buckets and steps.
  std::vector<ZarnLibQueryStep> steps;
  std::vector<std::string> names_7;
  std::vector<std::string> names_9;
  std::string option_12;
  ZarnLibTransactOptions options;

  // For names and values that the result does not have.
  Fixed32 table_id{};      // Of the table whose definition is consulted.
  std::string table_name;  // Of the table that has extension columns, or that local steps run on.
  const SqliteServices_DbConnection* database = nullptr;  // Whoever reads holds its lock.
  ValueSource value_source = ValueSource::Result;
  std::vector<ZarnLibNamedValue> value_list;  // By the names of the columns.
};

}  // namespace quorvanta
