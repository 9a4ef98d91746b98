// The four functions over a server that behaves.
#include "tests/e2e/selection_fixture.h"

namespace quorvanta::test {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;

const CellValue kUnknownSelection = L"ERROR. Data Selection is unknown";

class Selections : public SelectionFixture {
 protected:
  // The server asks for a user and a password, and the base class writes the same ones into the
  // profile, so every load here also signs in.
  Selections() : SelectionFixture({.products = 250, .user = "ana", .password = "secret"}) {}
};

// Only the label changes when the load ends. The part from the '|' on stays the same, and that is
// what other formulas refer to.
TEST_F(Selections, ShowTheirStatusAndAreFetchedOnce) {
  server.Hold();
  const Formula cell = Selection({"Products"});
  const std::string loading = TextOf(cell);
  EXPECT_EQ(LabelOf(loading), "All Products (Fetching from server) ");
  EXPECT_THAT(KeyOf(loading),
              ContainsRegex(R"(^\|id=\w\w\w\w\w\w\w\w\w\w\w\w\w\w\w\w,101\.0,\d+$)"));
  ExpectAnswers(
      {{Value(loading, "ready", "", "meta"), 0}, {Value(loading, "count", "", "meta"), 0}});

  server.Release();
  EXPECT_EQ(Load(cell), "All Products (250 rows) " + KeyOf(loading));
  server.Execute("delete from customers where cid > 1");
  // The selection is found whatever its case, and a single row is counted as "1 row".
  EXPECT_EQ(LabelOf(Load("CUSTOMERS")), "All Customers (1 row) ");
  EXPECT_THAT(SentSql(), ElementsAre("select pid,description from products order by pid",
                                     "select cid,name,email from customers order by cid"));
}

// Rows are counted only for the moment that reading a reply takes, so it may take a few loads.
TEST_F(Selections, CountTheirRowsInHundredsWhileTheyAreRead) {
  // 50,050 is no multiple of 100, so the final count cannot be taken for a count in progress,
  // which ends in two zeros.
  DataServer warehouse({.products = 50'050});
  WriteProfile("warehouse", {{warehouse.Url()}});
  int loads = 0;
  std::string label;
  ASSERT_TRUE(Eventually([&] {
    // The changing second argument makes it a new selection each time, so the table is loaded
    // again.
    const Formula cell = Selection({"products", std::to_string(++loads), "", "warehouse"});
    // Calculates until the label is no longer that of fetching. If the load is then already
    // complete, the count was missed and the next attempt starts another load.
    do {
      label = LabelOf(Excel().Begin(cell)->Wait().AsArgument());
    } while (label == "All Products (Fetching from server) ");
    return label != "All Products (50050 rows) ";
  }));
  EXPECT_THAT(label, ContainsRegex(R"(^All Products \(so far \d+00 rows\) $)"));
}

TEST_F(Selections, AnswerValuesByRowAndByKey) {
  // Without product 2, row numbers and keys differ by one: row 2 is product 3, and row 249 is the
  // last. Product 4, now in row 3, has an empty description.
  server.Execute(
      "delete from products where pid = 2; update products set description = '' where pid = 4");
  const std::string products = Load("products");
  const std::string customers = Load("customers");
  // "12x" is read as the key 12, and a text key ignores case. The empty key finds nothing although
  // product 4 has an empty description. "id" stands for the key of either selection, while "pid"
  // is no field of customers. The arguments after the fourth do not change the answer.
  ExpectAnswers({
      {Value(products, "pid", "1"), 1},
      {Value(products, " Description ", "2"), Description(3)},
      {Value(products, "description", "3"), L""},
      {Value(products, "description", "249"), Description(250)},
      {Value(products, "pid", "250"), kNullError},
      {Value(products, "pid", "0"), kNullError},
      {Value(products, "pid", "-2147483648"), kNullError},
      {Value(products, "pid", "first"), kNullError},
      {Value(products, "description", "17", "id"), Description(17)},
      {Value(products, "description", "12x", "PID"), Description(12)},
      {Value(products, "description", "2", "id"), kNullError},
      {Value(products, "pid", "OAK LAMP 56", "description"), 56},
      {Value(products, "pid", "", "description"), kNullError},
      {Value(products, "pid", "1", "barcode"), kNullError},
      {Value(customers, "email", "7", "id"), WidenBytes(SampleEmail(7))},
      {Value(customers, "email", "7", "pid"), kNullError},
      {{L"QuorvantaValue", {products, "pid", "1", "", "%5d", "description", "2", "id"}}, 1},
      {Value("", "pid", "1"), kNullError},
  });
  // The lookup by barcode did not fetch that column either; only the two main loads were sent.
  EXPECT_EQ(SentSql().size(), 2u);
}

TEST_F(Selections, AnswerMetaValues) {
  server.Execute(
      "delete from products; insert into products (pid, description, weight) values"
      " (1,'a',0.5), (2,'b',0.5), (3,'a',1.5), (4,'A',2.5), (5,'b',3.5), (6,'b',4.5), "
      "(7,'cd',5.5)");
  const std::string products = Load("products");
  // weight is no base field, and a meta value does not fetch a column: price, which nobody asked
  // for, answers #NULL! below.
  Calculate(Value(products, "weight", "1"));
  // Seven keys of 4 bytes are 28, and with 36 for description the total is 64, so weight is not
  // part of it. duplicate.count counts the values that repeat and not their rows: a and b make 2
  // for description, and 0.5 makes 1 for weight. The last case finds the first of several equal
  // keys.
  ExpectAnswers({
      {Value(products, "READY", "", "Meta"), 1},
      {Value(products, "count", "", "meta"), 7},
      {Value(products, "memory.bytes", "pid", "meta"), 28},
      {Value(products, "memory.bytes", "description", "meta"), 36},
      {Value(products, "memory.bytes", "", "meta"), 64},
      {Value(products, "duplicate.count", "pid", "meta"), 0},
      {Value(products, "duplicate.count", "description", "meta"), 2},
      {Value(products, "duplicate.count", "weight", "meta"), 1},
      {Value(products, "duplicate.count", "", "meta"), kNullError},
      {Value(products, "memory.bytes", "price", "meta"), kNullError},
      {Value(products, "count", "pid", "meta"), kNullError},
      {Value(products, "colour", "", "meta"), kNullError},
      {Value(products, "pid", "B", "description"), 2},
  });
}

TEST_F(Selections, AnswerBlocks) {
  server.Execute("delete from products where pid > 2; delete from customers");
  const std::string products = Load("products");
  const std::string customers = Load("customers");
  EXPECT_EQ(LabelOf(customers), "All Customers (0 rows) ");

  // All the rows there are. An empty count, a negative one and one beyond the end each answer with
  // these.
  const Rows pids{{1}, {2}};
  // Columns come in the order asked for and may repeat. One unknown column replaces the whole
  // block with a text that keeps the case of its name. A selection without rows gives #NULL!, as
  // does an empty text, whereas a text that is no selection gives an error.
  ExpectAnswers({
      {Bulk(products, "2", "description, PID,price"),
       Rows{{Description(1), 1, SamplePrice(1)}, {Description(2), 2, SamplePrice(2)}}},
      {Bulk(products, "1", "pid,pid"), Rows{{1, 1}}},
      {Bulk(products, "", "pid"), pids},
      {Bulk(products, "-1", "pid"), pids},
      {Bulk(products, "3", "pid"), pids},
      {Bulk(products, "2", "pid,Colour"), L"ERROR. Field (Colour) is unknown"},
      {Bulk(products, "2", ""), kNullError},
      {Bulk(customers, "", "cid,balance"), kNullError},
      {Bulk("", "2", "pid"), kNullError},
      {Bulk("nothing", "2", "pid"), kUnknownSelection},
  });
  // None of these answers is listed as an error, not even the one for the unknown selection.
  EXPECT_TRUE(web.Errors().empty());
}

TEST_F(Selections, TheTestSelectionNeedsNoFetch) {
  const std::string test = TextOf(Selection({"TEST"}));
  EXPECT_EQ(LabelOf(test), "Test Selection. ");
  // Skips the four characters "|id=" and takes the 16 of the id, which the third column repeats.
  const std::wstring address = WidenBytes(KeyOf(test).substr(4, 16));
  // Columns go by position and the names are ignored, so the fourth is #NULL! whatever it is
  // called. Unlike in a fetched selection, -1 does not mean all rows here.
  ExpectAnswers({
      {Value(test, "anything", "1"), L"Kib"},
      {Value(test, "", "2"), L"Marla"},
      {Value(test, "", "10"), kNullError},
      {Bulk(test, "2", "a,b,c,d"), Rows{{L"Kib", L"14", address + L" Row 1 Col 3", kNullError},
                                        {L"Marla", L"17", address + L" Row 2 Col 3", kNullError}}},
      {Bulk(test, "0", "a"), kNullError},
      {Bulk(test, "-1", "a"), kNullError},
      {Bulk(test, "2", ""), kNullError},
  });
  EXPECT_TRUE(SentSql().empty());
}

// These formulas name products directly, with no selection cell to refer to, while customers has
// no such shortcut.
TEST_F(Selections, ShortcutsNeedNoCell) {
  WriteSettings(R"({"activeserver":"main"})");
  for (int calculation = 0; calculation < 2; ++calculation) {
    ExpectAnswers({
        {Value("Products", "description", "5", "pid"), Description(5)},
        {Value("products", "description", "6"), Description(6)},
        {Bulk("All Products", "1", "pid"), Rows{{1}}},
        {Value("customers", "cid", "1"), kUnknownSelection},
    });
  }
  // Two queries serve both calculations, which use three spellings of the name.
  EXPECT_EQ(SentSql().size(), 2u);
  // Three single values and one block are asked for in each of two calculations, so the counts are
  // 6 and 2.
  EXPECT_EQ(web.Statistic("callcount_getvalue"), 6);
  EXPECT_EQ(web.Statistic("callcount_getbulkarray"), 2);
}

TEST_F(Selections, EditChecksItsArguments) {
  const std::string test = TextOf(Selection({"test"}));
  // The three selections come last, after four arguments that are the same in every case.
  const auto edit = [](std::string command, std::string a, std::string b, std::string c) {
    return Formula{L"QuorvantaDataSelectionEdit", {command, "5", "pid", "price", "", a, b, c}};
  };
  // An empty place is passed over but keeps its number, so the unknown text in the third place is
  // reported as #3 although the first is empty. At least two places must be filled.
  ExpectAnswers({
      {edit("Differences", test, "products", ""), L"DEBUG. Fallout"},
      {edit("differences", "", test, test), L"DEBUG. Fallout"},
      {edit("differences", test, "", ""), L"ERROR. At least 2 DataSelections are required"},
      {edit("differences", test, "nothing", test), L"ERROR. Dataselection #2 unknown"},
      {edit("differences", "", test, "x|id=1"), L"ERROR. Dataselection #3 unknown"},
      {edit("merge", test, test, ""), L"ERROR. Unknown command keyword"},
      {edit("", test, test, ""), kNullError},
  });
}

TEST_F(Selections, BelongToOneCellOfOneSheet) {
  // All three formulas are at row 1, column 1, and differ only in their sheet or book.
  const Formula here = Selection({"test"}, {1, 1, L"[Book1]Sheet1"});
  const Formula other_sheet = Selection({"customers"}, {1, 1, L"[Book1]Sheet2"});
  const Formula other_book = Selection({"test"}, {1, 1, L"[Book2]Sheet1"});
  const std::string first = TextOf(here);
  const std::string second = Load(other_sheet);
  EXPECT_NE(TextOf(other_book), first);
  EXPECT_EQ(TextOf(here), first);

  // Another argument in the same cell replaces its selection, so the text in first refers to
  // nothing from here on.
  EXPECT_NE(TextOf(Selection({"test", "a filter"})), first);
  EXPECT_EQ(TextOf(other_sheet), second);
  EXPECT_EQ(Calculate({L"QuorvantaValue", {first, "", "1"}, {5, 2}}), kUnknownSelection);
  // The error names the cell that asked, row 5 and column 2, and not the one that had the
  // selection.
  EXPECT_THAT(web.Errors()["GetValue DataSelection (" + first + ") is unknown"].cells,
              ElementsAre("[Book1]Sheet1!R5C2"));
  // Load calculates its cell at least twice, which with the five other calculations makes 7. It
  // may repeat while it waits, so this is a lower bound.
  EXPECT_GE(web.Statistic("callcount_dataselection"), 7);
}

TEST_F(Selections, FollowTheirServerOverride) {
  DataServer other({.products = 3});
  WriteProfile("other", {{other.Url()}});
  EXPECT_EQ(LabelOf(Load(Selection({"products"}))), "All Products (250 rows) ");
  // The same cell as before, now with another server. The name matches its profile whatever the
  // case.
  EXPECT_EQ(LabelOf(Load(Selection({"products", "", "", "Other"}))), "All Products (3 rows) ");

  EXPECT_EQ(Calculate(Selection({"products", "", "", "west"})), kNullError);
  EXPECT_THAT(web.Errors()["Unable to find server (west)"].cells,
              ElementsAre("[Book1]Sheet1!R1C1"));
}

TEST_F(Selections, NeedASelectTextAndAServer) {
  // The profile that the fixture wrote is removed before the add-in opens, so it starts without a
  // server.
  ASSERT_TRUE(DeleteFileW(ProfilePath("main").c_str()));
  EXPECT_EQ(Calculate(Selection({""})), kNullError);
  // An empty select text is answered first, before the lack of a server is noticed.
  EXPECT_TRUE(web.Errors().empty());

  // Even the test selection needs a server to be defined, although it fetches nothing.
  EXPECT_EQ(Calculate(Selection({"test"})), kNullError);
  EXPECT_EQ(Calculate(Value("products", "pid", "1")), kUnknownSelection);
  // Two formulas failed for want of a server, and the error is counted once.
  EXPECT_EQ(web.ErrorCount("No data server is defined.  Please create or select a server"), 1);
}

}  // namespace
}  // namespace quorvanta::test
