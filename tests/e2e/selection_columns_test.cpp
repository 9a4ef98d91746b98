// Fields that a formula adds to a selection, which are fetched by queries of their own.
#include "tests/e2e/selection_fixture.h"
#include "tests/support/addin_clock.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;

using ExtraColumns = SelectionFixture;

// The server is held before the first formula runs, so the main load is still pending when both
// calls ask for price. Each call then has to wait for two queries in turn: the main one, which
// brings the keys, and the one for the column, which is matched to them.
TEST_F(ExtraColumns, AreFetchedOnceAfterTheMainLoad) {
  server.Hold();
  const std::string products = TextOf(Selection({"products"}));
  const auto by_key = Excel().Begin(Value(products, "price", "7", "id"));
  // Without an index type the index is a row number, and row 8 of the sample is product 8. The
  // spaces and capitals in the name must lead to the same column as the other call's, or a third
  // query would be sent.
  const auto by_row = Excel().Begin(Value(products, " PRICE ", "8"));
  // One request while the server is held shows that the column's query does not start beside the
  // main load.
  ASSERT_TRUE(Eventually([&] { return server.RequestCount() == 1; }));

  server.Release();
  EXPECT_EQ(by_key->Wait(), SamplePrice(7));
  EXPECT_EQ(by_row->Wait(), SamplePrice(8));
  // The exact list proves that the two calls shared one fetch. The key pid is selected again next
  // to price, because the values are placed by key and not by position.
  EXPECT_THAT(SentSql(), ElementsAre("select pid,description from products order by pid",
                                     "select pid,price from products order by pid"));
}

// Names from a formula end up in the text of a query, so anything but a plain or bracketed column
// name, with or without its table, has to be refused before a query is built from it.
TEST_F(ExtraColumns, OnlyPlainNamesReachTheServer) {
  // The column has a space in its name, so it can only be reached in brackets. Its default gives
  // every row the value 4.
  server.Execute("alter table products add [unit price] default 4");
  const std::string products = Load("products");
  // Several of these are valid SQL in a select list, such as 1, * and the subquery, so the server
  // would answer them and could not be relied on to refuse them. The empty name makes the column
  // list ",pid", which has a blank first entry.
  for (const std::string name : {"1", "*", "", "a b", "price--", "price;drop table products",
                                 "(select email from customers)", "[price] from sales--]", "[]",
                                 "[", "a.b.c", ".price", "price.", "'price'"}) {
    // The same name gives #NULL! as a single value and an error text as a block, and that text
    // repeats the name as it was written.
    ExpectAnswers({{Value(products, name, "1"), kNullError},
                   {Bulk(products, "1", name + ",pid"),
                    WidenBytes("ERROR. Field (" + name + ") is unknown")}});
  }
  // The one query is the main load. This is checked before the accepted names below, since those
  // do send queries.
  EXPECT_EQ(SentSql().size(), 1u);

  // A table prefix, brackets and both together are accepted, and the first two forms lead to the
  // same price.
  ExpectAnswers({{Bulk(products, "1", "products.price,[price],products.[unit price]"),
                  Rows{{SamplePrice(1), SamplePrice(1), 4}}}});
}

// After the load the rows are 2, 3 and 4, and then product 3 becomes product 1. The query for the
// columns returns 1, 2 and 4, again three rows, so placing them by position would give product 2
// the price of another product. By key, 2 and 4 are found and 3 is not, so only its fetched
// columns are #NULL!. Its pid still answers 3 from the main load.
TEST_F(ExtraColumns, ValuesGoToTheRowOfTheirKey) {
  server.Execute("delete from products where pid not in (2, 3, 4)");
  const std::string products = Load("products");
  server.Execute("update products set pid = 1 where pid = 3");
  ExpectAnswers({
      {Bulk(products, "", "pid,price,barcode"), Rows{{2, SamplePrice(2), L"2000000000002"},
                                                     {3, kNullError, kNullError},
                                                     {4, SamplePrice(4), L"2000000000004"}}},
      {Value(products, "price", "3", "id"), kNullError},
  });
}

// Three ways of writing one order: by a column that is not a base field, by position in the select
// list, and by an alias. Each query for a column has to repeat the condition and the order, and
// keep positions and aliases meaningful.
TEST_F(ExtraColumns, KeepTheConditionAndTheOrderOfTheirSelection) {
  WriteDefinitions(R"json(
      "named": {"table": "products_inventory", "sqlpred": "pid in (5,6)",
                "orderby": "location_id desc,pid", "basefields": ["pid"]},
      "numbered": {"table": "products_inventory", "sqlpred": "pid in (5,6)",
                   "orderby": "2 desc,1", "basefields": ["pid", "location_id"]},
      "aliased": {"table": "products_inventory", "sqlpred": "pid in (5,6)",
                  "orderby": "shop desc,pid", "basefields": ["pid", "location_id as shop"]})json");
  const std::string named = Load("named");
  const std::string selections[] = {Load("numbered"), Load("aliased")};
  // Each pid is on two rows here, so pid alone cannot say which quantity belongs where. The
  // descending location puts location 2 first.
  ExpectAnswers({{Bulk(named, "", "pid,qoh"), Rows{{5, SampleOnHand(5, 2)},
                                                   {6, SampleOnHand(6, 2)},
                                                   {5, SampleOnHand(5, 1)},
                                                   {6, SampleOnHand(6, 1)}}}});

  // The other two selections have loaded four rows by now, but their query for qoh will return
  // three. The last row must become #NULL! while the first three keep their own values.
  server.Execute("delete from products_inventory where pid = 6 and location_id = 1");
  for (const std::string& selection : selections) {
    ExpectAnswers({{Bulk(selection, "", "pid,qoh"), Rows{{5, SampleOnHand(5, 2)},
                                                         {6, SampleOnHand(6, 2)},
                                                         {5, SampleOnHand(5, 1)},
                                                         {6, kNullError}}}});
  }
  // The first three queries are the main loads, so index 3 is the query for the quantity of
  // "named". It selects location_id as well, though that is neither a base field nor asked for,
  // because the order needs it to tell the rows of a product apart.
  EXPECT_EQ(SentSql().at(3),
            "select pid,location_id,qoh from products_inventory where pid in (5,6)"
            " order by location_id desc,pid");
}

// Stock by product and location: its key, the product, is on a row for each location.
class RepeatedKeys : public SelectionFixture {
 protected:
  // Three products at two locations make six rows, few enough to write out in full.
  RepeatedKeys() : SelectionFixture({.products = 3}) {
    // Rows with equal keys come in the order of their insertion, the second location first.
    server.Execute(
        "create table stock as select * from products_inventory order by location_id desc;"
        "create table coded as select 'P' || pid as code, location_id, qoh from stock");
    // The definitions differ in what tells two rows of a product apart. In "stock" both the fields
    // and the order do, in "by product" only the fields, in "by location" and "coded" only the
    // order, and in "products only" nothing does. "counted" also loads qoh, a field whose value
    // can change between the two queries.
    WriteDefinitions(R"json(
        "stock": {"table": "stock", "orderby": "location_id,pid", "basefields": ["pid", "location_id"]},
        "by product": {"table": "stock", "orderby": "pid", "basefields": ["pid", "location_id"]},
        "products only": {"table": "stock", "orderby": "pid", "basefields": ["pid"]},
        "by location": {"table": "stock", "orderby": "location_id desc, pid", "basefields": ["pid"]},
        "coded": {"table": "coded", "orderby": "location_id desc,[code]", "basefields": ["code"]},
        "counted": {"table": "stock", "orderby": "pid,location_id",
                    "basefields": ["pid", "location_id", "qoh"]})json");
  }

  // Builds expected rows from pairs of product and location. The location is a text because
  // location_id is a later base field of these definitions; fetched as an extra column, as in the
  // test of "by location", it is a number.
  static Rows Stock(std::initializer_list<std::pair<int, int>> rows) {
    Rows stock;
    for (const auto& [pid, location] : rows) {
      stock.push_back({pid, std::to_wstring(location), SampleOnHand(pid, location)});
    }
    return stock;
  }
};

TEST_F(RepeatedKeys, ARowDeletedBeforeTheColumnIsFetchedLendsItsValueToNoOther) {
  const std::string stock = Load("stock");
  // Product 2 is still at location 2, so a match by pid alone would give that row's quantity to
  // the deleted one.
  server.Execute("delete from stock where pid = 2 and location_id = 1");

  Rows expected = Stock({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}});
  // Index 1 is the row of product 2 at location 1, and index 2 its qoh. The two base fields keep
  // the values they were loaded with.
  expected[1][2] = kNullError;
  ExpectAnswers({{Bulk(stock, "", "pid,location_id,qoh"), expected}});
  EXPECT_EQ(SentSql().back(), "select pid,location_id,qoh from stock order by location_id,pid");
  EXPECT_EQ(web.ErrorCount("DataSelection (stock) answers #NULL! for qoh in 1 row, which could not"
                           " be found again or told from others"),
            1);
}

// Ordered by location, a product's rows keep their places, though the product is all that the
// selection has of them.
TEST_F(RepeatedKeys, TheirOrderTellsApartRowsThatTheirFieldsDoNot) {
  const std::string by_location = Load("by location");
  const std::string coded = Load("coded");  // Its key, a text, reads as 0 in every row.
  Rows by_location_rows, coded_rows;
  // Location 2 comes first in both selections, and products ascend within a location. The codes P1
  // to P3 sort as text in the same order as the numbers.
  for (const int location : {2, 1}) {
    for (int pid = 1; pid <= 3; ++pid) {
      by_location_rows.push_back({pid, location, SampleOnHand(pid, location)});
      coded_rows.push_back({0, location, SampleOnHand(pid, location)});
    }
  }
  // Key 3 is on two rows, and the lookup answers from the first of them, which is the one at
  // location 2.
  ExpectAnswers({{Bulk(by_location, "", "pid,location_id,qoh"), by_location_rows},
                 {Bulk(coded, "", "code,location_id,qoh"), coded_rows},
                 {Value(by_location, "qoh", "3", "id"), SampleOnHand(3, 2)}});
  // The order needs location_id and the formula asks for it too, yet it is selected once. In the
  // query of "coded" below, the bracketed [code] of the order is likewise recognised as the key
  // that is already there.
  EXPECT_THAT(
      SentSql(),
      testing::Contains("select pid,location_id,qoh from stock order by location_id desc, pid"));
  EXPECT_THAT(SentSql(), testing::Contains("select code,location_id,qoh from coded order by"
                                           " location_id desc,[code]"));
  EXPECT_TRUE(web.Errors().empty());
}

TEST_F(RepeatedKeys, AChangeOfAFieldThatTheOthersDoNotNeedLosesNoRow) {
  // Each bin spells out its row: product 2 at location 1 gets 2 * 10 + 1 = 21, so a misplaced
  // value shows at once.
  server.Execute("alter table stock add bin; update stock set bin = pid * 10 + location_id");
  const std::string counted = Load("counted");
  // The loaded qoh of this row no longer equals the one on the server. Comparing all base fields
  // would lose the row, while pid and location_id still identify it.
  server.Execute("update stock set qoh = qoh + 1 where pid = 2 and location_id = 1");
  ExpectAnswers(
      {{Bulk(counted, "", "pid,bin"), Rows{{1, 11}, {1, 12}, {2, 21}, {2, 22}, {3, 31}, {3, 32}}}});
  EXPECT_EQ(SentSql().back(), "select pid,location_id,qoh,bin from stock order by pid,location_id");
  EXPECT_TRUE(web.Errors().empty());
}

// The order by pid leaves the two locations of a product tied. Inserting location 2 again moves
// its rows behind those of location 1, so the second query returns the ties the other way round.
// The answers keep the order of the main load, and location_id leads each quantity to its row: row
// 2 is still product 1 at location 1.
TEST_F(RepeatedKeys, TiedRowsInAnotherOrderKeepTheirValues) {
  const std::string by_product = Load("by product");
  server.Execute(
      "delete from stock where location_id = 2;"
      "insert into stock select * from products_inventory where location_id = 2");

  ExpectAnswers({
      {Bulk(by_product, "", "pid,location_id,qoh"),
       Stock({{1, 2}, {1, 1}, {2, 2}, {2, 1}, {3, 2}, {3, 1}})},
      {Value(by_product, "qoh", "2"), SampleOnHand(1, 1)},
  });
}

TEST_F(RepeatedKeys, RowsThatTheirFieldsDoNotTellApartAnswerNullAndSaySoOnce) {
  const std::string products_only = Load("products only");
  // The second calculation must give the same answers without listing the error again.
  for (int calculation = 0; calculation < 2; ++calculation) {
    ExpectAnswers({
        {Bulk(products_only, "2", "pid,qoh"), Rows{{1, kNullError}, {1, kNullError}}},
        {Value(products_only, "qoh", "3", "pid"), kNullError},
    });
  }
  // The message counts all six rows although the block asked for two, as the column is judged as a
  // whole.
  EXPECT_EQ(web.ErrorCount(
                "DataSelection (products only) answers #NULL! for qoh in 6 rows, which could not"
                " be found again or told from others"),
            1);
}

// Product 9 has two lines of 2.25 that count, which make 4.5, and product 30 has one of 8. The
// lines priced 99 would show in the sums if a wrong sale were let in.
TEST_F(ExtraColumns, WorkForProductsSoldToday) {
  // Sales 1 and 2 are today's, sale 10 was never completed and sale 21 is yesterday's.
  server.Execute(
      "delete from salelines; insert into salelines values"
      " (1, 9, 1, 2.25), (2, 9, 5, 2.25), (1, 30, 1, 8), (10, 3, 1, 99), (21, 4, 1, 99)");
  const std::string sold = Load("Products Sold Today");
  EXPECT_EQ(LabelOf(sold), "Products sold today (2 rows) ");
  // The order is by position 4, the revenue, which puts product 30 with 8 before product 9 with
  // 4.5.
  EXPECT_THAT(SentSql(),
              ElementsAre("select p.pid,p.description,count(*) as [linecount],"
                          "sum(l.totalprice) as [netrevenue] from  products p,salelines l,sales s"
                          " where s.sid=l.sid and s.phase in (1,5,200,201)"
                          " and s.completeddt >= vek$date(today)"
                          " and s.completeddt < vek$date(tomorrow) and l.pid=p.pid"
                          " group by p.pid,p.description order by 4 desc"));
  // The main query is grouped, but price and p.costprice belong to the product itself and have one
  // value for each row. qty is refused although salelines has it.
  ExpectAnswers({
      {Bulk(sold, "", "pid,linecount,netrevenue,price,p.costprice"),
       Rows{{30, 1, 8, SamplePrice(30), SampleCost(30)},
            {9, 2, 4.5, SamplePrice(9), SampleCost(9)}}},
      // A product has many lines, and the quantity of any one of them would mislead.
      {Bulk(sold, "", "qty"), L"ERROR. Field (qty) is unknown"},
  });
}

TEST_F(ExtraColumns, GetTheKindThatHoldsAllTheirValues) {
  // Most columns are declared without a type, so SQLite keeps the type of each single value, and
  // the kind of a column only shows once all its values are read.
  server.Execute(
      "create table mixed (id, fraction, late, wide, huge, words, blank, day datetime);"
      "insert into mixed values (1, 0, null, 1, 1, 7, null, '2024-01-01 12:00:00'),"
      " (5000000000, 2.75, 3, -5000000001, 9007199254740993, 'many', null, null)");
  WriteDefinitions(R"("mixed": {"table": "mixed", "orderby": "id", "basefields": ["id"]})");
  const std::string mixed = Load("mixed");
  // One value can change the kind of a whole column. 2.75 makes fraction a number with decimals,
  // and -5000000001 does not fit in 32 bits. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, so huge becomes text and its 1 reads "1". A null is 0 among numbers and empty among
  // texts. Noon of 2024-01-01 is day number 45292.5, given as text.
  ExpectAnswers({
      {Bulk(mixed, "", "id,fraction,late,wide,huge,words,blank,day"),
       Rows{{1, 0, 0, 1, L"1", L"7", L"", L"45292.500000"},
            {5e9, 2.75, 3, -5'000'000'001.0, L"9007199254740993", L"many", L"", L""}}},
      {Value(mixed, "fraction", "5000000000", "id"), 2.75},
  });
}

TEST_F(ExtraColumns, AnUnknownOneIsReportedWithoutWaitingForTheOthers) {
  const std::string products = Load("products");
  // Only requests for price are held, and the test does not release them. ExpectAnswers waits for
  // its answers, so it can end only if colour is judged without price.
  server.Hold("price");
  ExpectAnswers({{Bulk(products, "", "price,colour"), L"ERROR. Field (colour) is unknown"},
                 {Value(products, "colour", "1"), kNullError}});
  // A mistyped field is answered in the cell and is not listed as an error.
  EXPECT_TRUE(web.Errors().empty());
}

TEST_F(ExtraColumns, OneThatFailedIsNotCalledUnknownAndIsFetchedAgainLater) {
  const std::string products = Load("products");
  // The script is set after the main load, so that load is complete and only the column fails.
  server.Script("price", {.status = 503}, 1);
  // A failed column makes the whole block #NULL! instead of an error text about an unknown field,
  // while pid still answers from the main load. The second calculation falls within the retry
  // delay.
  for (int calculation = 0; calculation < 2; ++calculation) {
    ExpectAnswers({{Value(products, "price", "1"), kNullError},
                   {Bulk(products, "", "pid,price"), kNullError},
                   {Value(products, "pid", "1"), 1}});
  }
  EXPECT_EQ(web.ErrorCount("DataSelection (products) could not be fetched"), 1);

  // The delay passes on the add-in's clock, so the test does not sleep for 30 seconds.
  AdvanceAddinClock(kRetryDelay);
  EXPECT_EQ(Calculate(Value(products, "price", "1")), SamplePrice(1));
  // One request failed and one succeeded, so the second calculation above sent none.
  EXPECT_EQ(server.RequestCount("price"), 2);
}

}  // namespace
}  // namespace quorvanta::test
