// Selections that the reference data defines, and its download.
#include "tests/e2e/selection_fixture.h"
#include "tests/support/addin_clock.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;

using Definitions = SelectionFixture;

constexpr char kInvalid[] = "ERROR. Invalid Selection. ";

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
  EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(Definitions, ConfigureTheQuery) {
  WriteDefinitions(R"(
      "dining": {"friendly": "Dining | cheap", "table": "products", "sqlpred": "depid=2",
                 "orderby": "pid desc", "basefields": ["pid", 7, "reorderlevel"]},
      "keyless": {"table": "products", "basefields": [7, "barcode", "pid"]},
      "empty": {"friendly": "Empty", "basefields": ["pid"]})");
  const std::string dining = Load("dining");
  const std::string keyless = Load("keyless");
  const std::string empty = Load("empty");
  EXPECT_EQ(LabelOf(dining), "Dining | cheap (25 rows) ");
  EXPECT_EQ(LabelOf(empty), "Empty ");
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
  const auto padded = [](size_t length) {
    const size_t rest = std::string_view("select pid from products where 1 and pid<3").size();
    return R"({"table": "products", "basefields": ["pid"], "sqlpred": "1)" +
           std::string(length - rest, ' ') + R"( and pid<3"})";
  };
  WriteDefinitions(R"("fits": )" + padded(2199) + R"(, "overlong": )" + padded(2200));
  const std::string fits = Load("fits");
  EXPECT_EQ(LabelOf(fits), "(2 rows) ");
  EXPECT_EQ(Calculate(Value(fits, "price", "1")), kNullError);
  EXPECT_EQ(LabelOf(Load("overlong")), "(Fetch failed) ");
  EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(Definitions, AreDownloadedEveryHalfMinuteAndSurviveBadDownloads) {
  constexpr char kSource[] = "/online/qzxprod/refdata_dataselection.json";
  constexpr Milliseconds kPastReloadInterval{31'000};
  DataServer host({.tls = Tls::Trusted});
  WriteSettings(R"({"autoupdate": 0, "updatehost": ")" + host.Host() + R"("})");
  int32_t row = 0;
  const auto label_in_new_cell = [&] { return LabelOf(TextOf(Selection({"stock"}, {++row}))); };

  const std::string first = R"({"dsa": {"stock": {"friendly": "First"}}})";
  host.Script(kSource, {.body = first});
  EXPECT_EQ(label_in_new_cell(), "First ");
  EXPECT_EQ(label_in_new_cell(), "First ");
  EXPECT_EQ(host.RequestCount(kSource), 1);

  const std::string second = R"({"dsa": {"stock": {"friendly": "Second"}}})";
  const ScriptedReply bad_replies[] = {
      {.status = 404, .body = second}, {.body = "<html>Sign in</html>"}, {.body = ""}};
  for (const ScriptedReply& reply : bad_replies) {
    host.Script(kSource, reply);
    AdvanceAddinClock(kPastReloadInterval);
    EXPECT_EQ(label_in_new_cell(), "First ");
    EXPECT_EQ(ReadFileContents(ReferenceDataPath()), first);
  }

  host.Script(kSource, {.body = second});
  AdvanceAddinClock(kPastReloadInterval);
  EXPECT_EQ(label_in_new_cell(), "Second ");
  EXPECT_EQ(LabelOf(TextOf(Selection({"stock"}, {1}))), "First ");
  EXPECT_EQ(host.RequestCount(kSource), 5);
}

}  // namespace
}  // namespace quorvanta::test
