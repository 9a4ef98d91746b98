#include "addin/selection/selection_definition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvanta::test {
namespace {

using testing::ElementsAreArray;

SelectionDefinition Stock(std::vector<std::string> base_fields, std::string order) {
  SelectionDefinition definition{.table = "stock", .order = std::move(order)};
  for (std::string& name : base_fields) definition.fields.push_back({std::move(name)});
  return definition;
}

// Where the base fields do not tell the rows apart, the query also gives the columns of the order,
// each once it is not a base field already.
TEST(ExtraColumnSql, GivesTheColumnsOfTheOrderWhereTheFieldsDoNotTellRowsApart) {
  const struct {
    std::vector<std::string> base_fields;
    const char* order;
    const char* sql;
    std::vector<size_t> order_columns;
  } cases[] = {
      {{"pid"},
       "location_id desc, pid",
       "select pid,location_id,qoh from stock order by location_id desc, pid",
       {1, 0}},
      {{"pid"},
       "Location_ID DESC,PID ASC",
       "select pid,Location_ID,qoh from stock order by Location_ID DESC,PID ASC",
       {1, 0}},
      {{"pid", "location_id"},
       "2 desc,1",
       "select pid,location_id,qoh from stock order by 2 desc,1",
       {1, 0}},
      {{"pid", "location_id as shop"},
       "shop desc",
       "select pid,location_id as shop,qoh from stock order by shop desc",
       {1}},
      {{"pid"},
       "[bin no] desc,pid",
       "select pid,[bin no],qoh from stock order by [bin no] desc,pid",
       {1, 0}},
      // An expression, or a number beyond the list, gives nothing to read.
      {{"pid"},
       "lower(name),qoh - 1,3",
       "select pid,qoh from stock order by lower(name),qoh - 1,3",
       {}},
      {{"pid"}, "", "select pid,qoh from stock", {}},
  };
  for (const auto& each : cases) {
    const ColumnSql sql =
        ExtraColumnSql(Stock(each.base_fields, each.order), "qoh", kFieldsDoNotTellRowsApart);
    EXPECT_EQ(sql.text, each.sql);
    EXPECT_THAT(sql.order_columns, ElementsAreArray(each.order_columns)) << each.sql;
    EXPECT_EQ(sql.identity_columns, each.base_fields.size()) << each.sql;
  }
}

TEST(ExtraColumnSql, GivesTheFewestFieldsThatTellRowsApart) {
  const SelectionDefinition stock = Stock({"pid", "location_id", "qoh"}, "pid,location_id");
  for (const size_t identity_fields : {1, 2, 3}) {
    const ColumnSql sql = ExtraColumnSql(stock, "bin", identity_fields);
    EXPECT_EQ(sql.identity_columns, identity_fields);
    EXPECT_TRUE(sql.order_columns.empty());
  }
  EXPECT_EQ(ExtraColumnSql(stock, "bin", 1).text,
            "select pid,bin from stock order by pid,location_id");
  EXPECT_EQ(ExtraColumnSql(stock, "bin", 2).text,
            "select pid,location_id,qoh,bin from stock order by pid,location_id");
}

}  // namespace
}  // namespace quorvanta::test
