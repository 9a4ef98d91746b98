// What a selection is made of, and the SQL that fetches it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addin/selection/column.h"
#include "foundation/text/json_fwd.h"

namespace quorvanta {

struct FieldDefinition {
  std::string name;  // As worksheets name it.
  FieldKind kind = FieldKind::Texts;
  std::string expression;  // When not empty, it stands for the name in the select list.
};

struct SelectionDefinition {
  std::string description;  // In UTF-8.
  std::string table;        // Nothing is fetched without one.
  std::string where;
  std::string order;

  // For a selection that sums up a join: all that follows " from ", in place of table and where,
  // and the name that the table goes by in it.
  std::string from_text;
  std::string table_alias;

  std::vector<FieldDefinition> fields;  // The main fields. The first is the key.
};

// "products", "products sold today" and "customers", in any case.
std::optional<SelectionDefinition> BuiltInDefinition(std::string_view select);

// From a member of the reference data. What is missing or of another kind stays empty.
SelectionDefinition DefinitionFromJson(const JsonValue& json);

// Whether a name from a cell may go into SQL: price, p.price, [unit price].
bool IsPlainFieldName(std::string_view name);

// The longest SQL text that a query may send.
inline constexpr size_t kLongestSql = 2199;

// The query for the main fields, in their order, followed by the plain columns of the order that
// are no main field, so that rows which the main fields do not tell apart are known by those too.
// Where the text would grow too long with them, it goes without them.
struct MainSqlText {
  std::string text;
  size_t order_columns;  // Those that follow the main fields.
};
MainSqlText MainSql(const SelectionDefinition& definition);

// A query over the same rows whose leading columns tell its rows apart, and whose last is the
// extra field. `identity_fields` of the main fields, counted from the first, tell the selection's
// rows apart; where none do (kFieldsDoNotTellRowsApart), the query gives all of them and, with
// `with_order_columns`, the columns of the order that MainSql gives after them. A selection that
// sums up a join has only its key to give.
inline constexpr size_t kFieldsDoNotTellRowsApart = 0;
struct ColumnSql {
  std::string text;
  size_t column_count;
  size_t identity_columns;  // Leading ones, in the order of the main query's columns.
};
ColumnSql ExtraColumnSql(const SelectionDefinition& definition, std::string_view field,
                         size_t identity_fields, bool with_order_columns);

}  // namespace quorvanta
