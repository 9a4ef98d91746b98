#include "addin/selection/selection_definition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvanta::test {
namespace {

SelectionDefinition Stock(std::vector<std::string> base_fields, std::string order) {
  SelectionDefinition definition{.table = "stock", .order = std::move(order)};
  for (std::string& name : base_fields) definition.fields.push_back({std::move(name)});
  return definition;
}

// The main query gives the plain columns of the order that are no base field, each once, so that
// rows which the base fields do not tell apart are known by them too. Where the base fields do not,
// an added column's query gives all of those.
TEST(MainSql, GivesTheColumnsOfTheOrderThatAreNoBaseField) {
  const struct {
    std::vector<std::string> base_fields;
    const char* order;
    const char* main_sql;
    const char* column_sql;
    size_t identity_columns;
  } cases[] = {
      {{"pid"},
       "location_id desc, pid",
       "select pid,location_id from stock order by location_id desc, pid",
       "select pid,location_id,qoh from stock order by location_id desc, pid",
       2},
      {{"pid"},
       "Location_ID DESC,PID ASC,location_id",
       "select pid,Location_ID from stock order by Location_ID DESC,PID ASC,location_id",
       "select pid,Location_ID,qoh from stock order by Location_ID DESC,PID ASC,location_id",
       2},
      // A base field named by its place, its alias or in brackets.
      {{"pid", "location_id"},
       "2 desc,1",
       "select pid,location_id from stock order by 2 desc,1",
       "select pid,location_id,qoh from stock order by 2 desc,1",
       2},
      {{"pid", "location_id as shop"},
       "shop desc",
       "select pid,location_id as shop from stock order by shop desc",
       "select pid,location_id as shop,qoh from stock order by shop desc",
       2},
      {{"code"},
       "location_id desc,[code]",
       "select code,location_id from stock order by location_id desc,[code]",
       "select code,location_id,qoh from stock order by location_id desc,[code]",
       2},
      {{"pid"},
       "[bin no] desc,pid",
       "select pid,[bin no] from stock order by [bin no] desc,pid",
       "select pid,[bin no],qoh from stock order by [bin no] desc,pid",
       2},
      // An expression, or a number beyond the list, gives nothing to read.
      {{"pid"},
       "lower(name),qoh - 1,3",
       "select pid from stock order by lower(name),qoh - 1,3",
       "select pid,qoh from stock order by lower(name),qoh - 1,3",
       1},
      {{"pid"},
       "iif(qoh > 5, null, bin),pid",
       "select pid from stock order by iif(qoh > 5, null, bin),pid",
       "select pid,qoh from stock order by iif(qoh > 5, null, bin),pid",
       1},
      {{"pid"}, "", "select pid from stock", "select pid,qoh from stock", 1},
  };
  for (const auto& each : cases) {
    const SelectionDefinition stock = Stock(each.base_fields, each.order);
    const MainSqlText main = MainSql(stock);
    EXPECT_EQ(main.text, each.main_sql);
    EXPECT_EQ(main.order_columns, each.identity_columns - each.base_fields.size()) << each.main_sql;
    const ColumnSql column =
        ExtraColumnSql(stock, "qoh", kFieldsDoNotTellRowsApart, main.order_columns > 0);
    EXPECT_EQ(column.text, each.column_sql);
    EXPECT_EQ(column.identity_columns, each.identity_columns) << each.column_sql;
    EXPECT_EQ(column.column_count, each.identity_columns + 1) << each.column_sql;
  }
}

// The order's columns go where the text can carry them; else the query is sent as it would be
// without them.
TEST(MainSql, GoesWithoutTheColumnsOfTheOrderWhereTheyWouldMakeItTooLong) {
  SelectionDefinition stock = Stock({"pid"}, "location_id,pid");
  const std::string without = "select pid from stock where  order by location_id,pid";
  for (const size_t room : {size_t{0}, std::string_view(",location_id").size()}) {
    stock.where = std::string(kLongestSql - without.size() - room, 'x');
    const MainSqlText main = MainSql(stock);
    EXPECT_EQ(main.text.size(), kLongestSql);
    EXPECT_EQ(main.order_columns, room == 0 ? 0u : 1u);
  }
  EXPECT_EQ(ExtraColumnSql(stock, "qoh", kFieldsDoNotTellRowsApart, false).text,
            "select pid,qoh from stock where " + stock.where + " order by location_id,pid");
}

TEST(ExtraColumnSql, GivesTheFewestFieldsThatTellRowsApart) {
  const SelectionDefinition stock = Stock({"pid", "location_id", "qoh"}, "pid,location_id");
  for (const size_t identity_fields : {1, 2, 3}) {
    EXPECT_EQ(ExtraColumnSql(stock, "bin", identity_fields, true).identity_columns,
              identity_fields);
  }
  EXPECT_EQ(ExtraColumnSql(stock, "bin", 1, true).text,
            "select pid,bin from stock order by pid,location_id");
  EXPECT_EQ(ExtraColumnSql(stock, "bin", 2, true).text,
            "select pid,location_id,qoh,bin from stock order by pid,location_id");
}

}  // namespace
}  // namespace quorvanta::test
