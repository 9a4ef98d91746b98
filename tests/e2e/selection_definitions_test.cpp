// Selections that the reference data defines, and its download.
#include <thread>

#include "tests/e2e/selection_fixture.h"
#include "tests/support/addin_clock.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;

using Definitions = SelectionFixture;

// It ends in a space because a label is everything before the last '|', and the text has a space
// there.
constexpr char kInvalid[] = "ERROR. Invalid Selection. ";
constexpr char kSource[] = "/online/qzxprod/refdata_dataselection.json";
constexpr Milliseconds kLongestWaitForReload{10'000};

// Definitions saved by an earlier run, and a host whose reference data says otherwise.
class DefinitionsOfAHost : public SelectionFixture {
 protected:
  // Both files are written before the add-in opens. The saved "stock" has a table, so its label
  // gets a status in brackets, while the hosted one has only a name and reads just "Hosted ". The
  // label thus tells which definition answered.
  DefinitionsOfAHost() {
    WriteSettings(R"({"autoupdate": 0, "updatehost": ")" + host.Host() + R"("})");
    WriteDefinitions(R"("stock": {"friendly": "Saved", "table": "products", "orderby": "pid",
                                  "basefields": ["pid"]})");
    host.Script(kSource, {.body = R"({"dsa": {"stock": {"friendly": "Hosted"},
                                              "fresh": {"friendly": "Fresh"}}})"});
  }

  // Calls from two threads at once, as Excel makes them.
  std::vector<std::shared_ptr<PendingCall>> BeginOnTwoThreads(const Formula& one,
                                                              const Formula& other) {
    // The first use opens the add-in and is not guarded against a second thread, so it has to
    // happen before the threads start.
    StandInExcel& excel = Excel();
    std::vector<std::shared_ptr<PendingCall>> calls(2);
    {
      // Each thread writes its own element, and both are joined at the end of the block, before
      // the calls are returned.
      const std::jthread first([&] { calls[0] = excel.Begin(one); });
      const std::jthread second([&] { calls[1] = excel.Begin(other); });
    }
    return calls;
  }

  // Members are constructed before the body of the constructor, which already asks this one for
  // its address.
  DataServer host{{.tls = Tls::Trusted}};
};

// The name is matched by whole words from the start, ignoring case. "stock by" falls back to
// "stock", since "stock by store" is not complete, and "stocks" matches nothing. A tab separates
// words like a space, but two spaces do not equal one. The byte E9 in the formula equals the
// escaped character in the JSON.
TEST_F(Definitions, AreChosenByTheMostLeadingWords) {
  WriteDefinitions(R"("stock": {"friendly": "Stock"}, "stock by store": {"friendly": 12},
                      "stock take": {"friendly": "Take"}, "caf\u00e9": {"friendly": "Caf\u00e9"},
                      "odd": [])");
  const std::pair<std::string, std::string> cases[] = {
      {"Stock By\tStore Today", "12 "},
      {"stock by", "Stock "},
      {"stock  take", "Stock "},
      {"Caf\xE9", "Caf\xE9 "},
      {"odd", ""},
      {"stocks", kInvalid},
      {" stock", kInvalid},
  };
  for (const auto& [select, label] : cases)
    EXPECT_EQ(LabelOf(TextOf(Selection({select}))), label) << select;
  // No definition here names a table, so there is nothing to fetch.
  EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(Definitions, ConfigureTheQuery) {
  // The number 7 among the base fields is skipped wherever it stands. The first field that remains
  // is the key, so "keyless" is looked up by barcode: 2000000000012 leads to product 12.
  WriteDefinitions(R"(
      "dining": {"friendly": "Dining | cheap", "table": "products", "sqlpred": "depid=2",
                 "orderby": "pid desc", "basefields": ["pid", 7, "reorderlevel"]},
      "keyless": {"table": "products", "basefields": [7, "barcode", "pid"]},
      "empty": {"friendly": "Empty", "basefields": ["pid"]})");
  const std::string dining = Load("dining");
  const std::string keyless = Load("keyless");
  const std::string empty = Load("empty");
  // The '|' in the name stays in the label because the text is split at its last one.
  EXPECT_EQ(LabelOf(dining), "Dining | cheap (25 rows) ");
  EXPECT_EQ(LabelOf(empty), "Empty ");
  // Three selections send two queries, as "empty" has no table. Without an orderby the query has
  // no order clause.
  EXPECT_THAT(SentSql(),
              ElementsAre("select pid,reorderlevel from products where depid=2 order by pid desc",
                          "select barcode,pid from products"));
  ExpectAnswers({
      {Bulk(dining, "1", "pid,reorderlevel"), Rows{{97, L"4"}}},
      {Value(keyless, "pid", "2000000000012", "id"), L"12"},
      {Value(keyless, "price", "2000000000012", "id"), SamplePrice(12)},
      {Value(empty, "price", "1"), kNullError},
      {Bulk(empty, "", "pid,price"), kNullError},
  });
}

// The second calculation of the same cell returns the same text and does not raise the count of
// the error.
TEST_F(Definitions, AnUnknownOneIsReportedOnceAndAnswersNothing) {
  const Formula cell = Selection({"Nonsense"}, {3, 4});
  const std::string unknown = TextOf(cell);
  EXPECT_EQ(LabelOf(unknown), kInvalid);
  EXPECT_EQ(TextOf(cell), unknown);
  ExpectAnswers(
      {{Value(unknown, "pid", "1"), kNullError}, {Bulk(unknown, "1", "pid"), kNullError}});

  const ListedError error = web.Errors()["DataSelection (Nonsense) is unknown"];
  EXPECT_EQ(error.count, 1);
  EXPECT_THAT(error.cells, ElementsAre("[Book1]Sheet1!R3C4"));
}

TEST_F(Definitions, TooLongAQueryFailsAndIsNotSentCut) {
  // Returns a definition whose main query has exactly the given length, by putting spaces between
  // the 1 and the rest of the condition.
  const auto padded = [](size_t length) {
    const size_t rest = std::string_view("select pid from products where 1 and pid<3").size();
    return R"({"table": "products", "basefields": ["pid"], "sqlpred": "1)" +
           std::string(length - rest, ' ') + R"( and pid<3"})";
  };
  // 2199 characters is the longest query that is sent, and 2200 is one too many.
  WriteDefinitions(R"("fits": )" + padded(2199) + R"(, "overlong": )" + padded(2200));
  const std::string fits = Load("fits");
  EXPECT_EQ(LabelOf(fits), "(2 rows) ");
  // Adding ",price" makes the query 2205 characters long, so the column cannot be fetched although
  // the main load could.
  EXPECT_EQ(Calculate(Value(fits, "price", "1")), kNullError);
  EXPECT_EQ(LabelOf(Load("overlong")), "(Fetch failed) ");
  // The single request is the main load of "fits"; neither of the two longer queries was sent.
  EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(Definitions, AreDownloadedEveryHalfMinuteAndSurviveBadDownloads) {
  // One second past the interval of 30.
  constexpr Milliseconds kPastReloadInterval{31'000};
  DataServer host({.tls = Tls::Trusted});
  WriteSettings(R"({"autoupdate": 0, "updatehost": ")" + host.Host() + R"("})");
  int32_t row = 0;
  // A cell keeps the selection it has, so the definitions in force now are seen only in a new
  // cell. Each call therefore takes the next row.
  const auto label_in_new_cell = [&] { return LabelOf(TextOf(Selection({"stock"}, {++row}))); };

  const std::string first = R"({"dsa": {"stock": {"friendly": "First"}}})";
  host.Script(kSource, {.body = first});
  EXPECT_EQ(label_in_new_cell(), "First ");
  EXPECT_EQ(label_in_new_cell(), "First ");
  EXPECT_EQ(host.RequestCount(kSource), 1);

  const std::string second = R"({"dsa": {"stock": {"friendly": "Second"}}})";
  // The first reply has a valid body and is refused for its status alone. The other two succeed
  // but hold no JSON.
  const ScriptedReply bad_replies[] = {
      {.status = 404, .body = second}, {.body = "<html>Sign in</html>"}, {.body = ""}};
  for (const ScriptedReply& reply : bad_replies) {
    host.Script(kSource, reply);
    AdvanceAddinClock(kPastReloadInterval);
    EXPECT_EQ(label_in_new_cell(), "First ");
    // A refused download must also leave the saved file as it was.
    EXPECT_EQ(ReadFileContents(ReferenceDataPath()), first);
  }

  host.Script(kSource, {.body = second});
  AdvanceAddinClock(kPastReloadInterval);
  EXPECT_EQ(label_in_new_cell(), "Second ");
  // The cell in row 1 still has the selection made from the first definitions.
  EXPECT_EQ(LabelOf(TextOf(Selection({"stock"}, {1}))), "First ");
  // One good download, three bad ones and the last good one make five.
  EXPECT_EQ(host.RequestCount(kSource), 5);
}

TEST_F(DefinitionsOfAHost, ASilentHostHoldsNoCallAndTheSavedOnesAnswerWithinTenSeconds) {
  host.Hold(kSource);
  // Both calls need the definitions at the same moment and share one download.
  const auto calls = BeginOnTwoThreads(Selection({"stock"}, {1}), Selection({"nonsense"}, {2}));
  ASSERT_TRUE(Eventually([&] { return host.RequestCount(kSource) == 1; }));
  EXPECT_FALSE(calls[0]->Answer().has_value());
  EXPECT_FALSE(calls[1]->Answer().has_value());

  // The hold is still on, so both calls are let go by the passing of ten seconds and not by a
  // reply.
  AdvanceAddinClock(kLongestWaitForReload);
  const std::string stock = calls[0]->Wait().AsArgument();
  // Only the start is compared, because the status behind it depends on how far the load has come.
  EXPECT_THAT(LabelOf(stock), testing::StartsWith("Saved ("));
  EXPECT_EQ(LabelOf(calls[1]->Wait().AsArgument()), kInvalid);
  EXPECT_EQ(web.ErrorCount("DataSelection (nonsense) is unknown"), 1);
  EXPECT_TRUE(Eventually([&] { return Calculate(Value(stock, "pid", "3")) == CellValue(3); }));

  // The reload goes on, and its definitions answer the calls that come after it.
  const auto fresh = Excel().Begin(Selection({"fresh"}, {3}));
  host.Release(kSource);
  EXPECT_EQ(LabelOf(fresh->Wait().AsArgument()), "Fresh ");
  // Answer is read without waiting, so the unknown name is answered at once now that the download
  // has ended.
  EXPECT_TRUE(Excel().Begin(Selection({"nonsense"}, {4}))->Answer().has_value());
  EXPECT_EQ(LabelOf(TextOf(Selection({"stock"}, {5}))), "Hosted ");
  // The calls that timed out did not start a second download.
  EXPECT_EQ(host.RequestCount(kSource), 1);
}

TEST_F(DefinitionsOfAHost, CallsOfEndedCalculationsAreNotHeldWhileTheHostIsSilent) {
  host.Hold(kSource);
  // Every call is still unanswered when its calculation is cancelled, so a handle kept for each
  // would add up to 60.
  for (int recalculation = 0; recalculation < 60; ++recalculation) {
    EXPECT_FALSE(Excel().Begin(Selection({"stock"}))->Answer().has_value());
    Excel().CancelCalculation();
  }
  EXPECT_TRUE(Eventually([&] { return web.Statistic("requesthandlecount") == 0; }));
  // The download goes on a thread of its own, and may reach the host after the calls have gone.
  EXPECT_TRUE(Eventually([&] { return host.RequestCount(kSource) >= 1; }));
  // All 60 calls led to a single download.
  EXPECT_EQ(host.RequestCount(kSource), 1);
}

}  // namespace
}  // namespace quorvanta::test
