// Servers that fail or are slow, and calculations that do not run to their end.
#include "tests/e2e/selection_fixture.h"
#include "tests/support/addin_clock.h"

namespace quorvanta::test {
namespace {

using namespace std::string_literals;

constexpr char kNotFetched[] = "DataSelection (products) could not be fetched";

std::string Packet(const std::string& verb, const std::string& fields) {
  const auto length = static_cast<uint32_t>(verb.size() + sizeof(uint32_t) + fields.size());
  return verb + std::string(reinterpret_cast<const char*>(&length), sizeof length) + fields;
}

// A well-formed column that announces two rows, whatever it holds.
std::string ColumnOfTwoRows(const std::string& coded_values) {
  const std::string rows = "E\x07\x02\0\0\0"s;
  const std::string values = "r\x09"s + char(coded_values.size()) + "\0\0\0"s + coded_values;
  return "+" + Packet("DATC", rows + values);
}

const std::string kOneAndTwo = ColumnOfTwoRows("\x01\x01\x01\x02");

class SelectionTrouble : public SelectionFixture {
 protected:
  SelectionTrouble() : SelectionFixture({.user = "ana", .password = "secret"}) {}

  // Calls of every kind that have to wait for a selection that is loading.
  std::vector<std::shared_ptr<PendingCall>> BeginWaitingCalls(const std::string& products) {
    return {Excel().Begin(Value(products, "pid", "3")),
            Excel().Begin(Value(products, "price", "4", "id")),
            Excel().Begin(Bulk(products, "1", "pid,price")),
            Excel().Begin(Value(products, "pid", "101"))};
  }

  static std::vector<CellValue> AnswersTo(const std::vector<std::shared_ptr<PendingCall>>& calls) {
    std::vector<CellValue> answers;
    for (const auto& call : calls) answers.push_back(call->Wait());
    return answers;
  }

  const std::vector<CellValue> right_answers{3, SamplePrice(4), Rows{{1, SamplePrice(1)}},
                                             kNullError};
};

TEST_F(SelectionTrouble, EveryBadReplyFailsTheFetchAndAnswersTheWaitingCalls) {
  const ScriptedReply replies[] = {
      {.status = 500, .usual_body = true},
      {.drop = true},
      {.body = ""},
      {.body = "<html>Sign in</html>"},
      {.body = Packet("QERR", "")},
      {.body = Packet("DATS", kOneAndTwo)},
      {.usual_body = true, .cut_after = 700},
      {.usual_body = true, .cut_after = 700, .announce_length = false},
  };
  int failures = 0;
  for (const ScriptedReply& reply : replies) {
    SCOPED_TRACE(failures);
    server.Hold();
    server.Script("", reply);
    const Formula cell = Selection({"products"}, {++failures});
    const auto calls = BeginWaitingCalls(TextOf(cell));
    server.Release();

    EXPECT_THAT(AnswersTo(calls), testing::Each(kNullError));
    EXPECT_EQ(LabelOf(TextOf(cell)), "All Products (Fetch failed) ");
    EXPECT_EQ(web.ErrorCount(kNotFetched), failures);
  }
  EXPECT_EQ(server.RequestCount("price"), 0);
}

TEST_F(SelectionTrouble, AReplyThatTricklesFailsTheFetchWithinItsBound) {
  // Far beyond the silence and the pace that a reply may keep; five steps stay short of the two
  // hours.
  constexpr Milliseconds kLongAfter{600'000};
  server.Script("", {.usual_body = true, .trickle = Milliseconds(500)});
  const Formula cell = Selection({"products"});
  const auto calls = BeginWaitingCalls(TextOf(cell));
  ASSERT_TRUE(Eventually([&] { return server.RequestCount() == 1; }));
  (void)AdvanceAddinClockUntil(kLongAfter, 5, [&] { return calls.front()->Answer().has_value(); });

  EXPECT_THAT(AnswersTo(calls), testing::Each(kNullError));
  EXPECT_EQ(LabelOf(TextOf(cell)), "All Products (Fetch failed) ");
  EXPECT_EQ(web.ErrorCount(kNotFetched), 1);
}

TEST_F(SelectionTrouble, ATableThatKeepsComingIsWaitedForAsLongAsItTakes) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  const struct {
    const char* what;
    int description;  // Characters of each product's description, which make the reply long.
    size_t piece;
    Milliseconds pause;
    Milliseconds long_pause;  // Once, after the fifth piece.
    Milliseconds at_least;
  } cases[] = {
      {"20 KB a second", 130'000, 100'000, seconds(5), {}, minutes(10)},
      {"1.2 KB a second", 10'800, 12'000, seconds(10), {}, minutes(15)},
      {"a pause of 75 s", 100, 1'000, seconds(1), seconds(75), seconds(80)},
  };
  int loads = 0;
  for (const auto& [what, description, piece, pause, long_pause, at_least] : cases) {
    SCOPED_TRACE(what);
    server.Execute("update products set description = printf('%" + std::to_string(description) +
                   "d', pid)");
    // The load of the table, and not the loads of its added columns that follow it.
    const int before = server.RequestCount();
    server.Script("", {.usual_body = true, .step_bytes = piece}, 1);
    const Formula cell = Selection({"products"}, {++loads});
    const auto calls = BeginWaitingCalls(TextOf(cell));
    ASSERT_TRUE(Eventually([&] { return server.RequestCount() > before; }));

    Milliseconds taken{};
    for (int pieces = 0;; ++pieces) {
      const Milliseconds wait = pieces == 5 && long_pause > Milliseconds{} ? long_pause : pause;
      if (!StepAfter(server, wait)) break;
      taken += wait;
    }
    EXPECT_GE(taken, at_least);
    EXPECT_EQ(AnswersTo(calls), right_answers);
    EXPECT_EQ(web.ErrorCount(kNotFetched), 0);
  }
}

TEST_F(SelectionTrouble, ATableThatStopsOrCreepsFailsTheFetch) {
  using std::chrono::seconds;
  server.Execute("update products set description = printf('%1000d', pid)");
  const struct {
    const char* what;
    size_t piece;
    std::vector<Milliseconds> pauses;
  } cases[] = {
      {"stops for over 90 s", 100, {seconds(1), seconds(1), seconds(91), seconds(1)}},
      // The last is short of the retry delay, which would start the fetch again.
      {"a byte every 50 s", 1, {seconds(50), seconds(50), seconds(50), seconds(20)}},
      // No pause reaches the silence allowed, but the reply averages 133 bytes a second.
      {"10 KB every 75 s", 10'000, {seconds(1), seconds(75), seconds(75), seconds(20)}},
  };
  int failures = 0;
  for (const auto& [what, piece, pauses] : cases) {
    SCOPED_TRACE(what);
    const int before = server.RequestCount();
    server.Script("", {.usual_body = true, .step_bytes = piece}, 1);
    const Formula cell = Selection({"products"}, {++failures});
    const auto calls = BeginWaitingCalls(TextOf(cell));
    ASSERT_TRUE(Eventually([&] { return server.RequestCount() > before; }));
    // The headers go at once, and the pace counts from when the add-in has read them; steps made
    // before that would count for nothing.
    SleepFor(Milliseconds(500));
    for (const Milliseconds pause : pauses) StepAfter(server, pause);

    EXPECT_THAT(AnswersTo(calls), testing::Each(kNullError));
    EXPECT_EQ(LabelOf(TextOf(cell)), "All Products (Fetch failed) ");
    EXPECT_EQ(web.ErrorCount(kNotFetched), failures);
  }
}

TEST_F(SelectionTrouble, AColumnThatEndsEarlyShowsNoMadeUpValues) {
  const std::string products = Load("products");
  server.Script("price", {.body = Packet("DATS", kOneAndTwo + ColumnOfTwoRows("\x01\x07"))});
  server.Script("barcode", {.body = Packet("DATS", kOneAndTwo + ColumnOfTwoRows("\x22\0"s))});
  server.Script("weight", {.body = Packet("DATS", kOneAndTwo)});
  ExpectAnswers({{Bulk(products, "2", "price"), Rows{{7}, {kNullError}}},
                 {Bulk(products, "2", "barcode"), Rows{{L""}, {kNullError}}},
                 {Value(products, "weight", "1"), kNullError}});
  EXPECT_EQ(web.ErrorCount(kNotFetched), 1);
}

TEST_F(SelectionTrouble, ARefusedPasswordOrAProfileWithoutNodesFailsTheFetch) {
  WriteProfile("main", {{server.Url(), "ana", "guess"}});
  WriteProfile("bare", {});
  for (const char* profile : {"main", "bare"}) {
    EXPECT_EQ(LabelOf(Load(Selection({"products", "", "", profile}))),
              "All Products (Fetch failed) ");
  }
  EXPECT_EQ(web.ErrorCount(kNotFetched), 2);
}

TEST_F(SelectionTrouble, AServerThatWasDownIsAskedAgainAfterHalfAMinute) {
  server.Stop();
  const Formula cell = Selection({"products"});
  const Formula shortcut = Value("products", "pid", "1");
  const std::string failed = Load(cell);
  EXPECT_EQ(LabelOf(failed), "All Products (Fetch failed) ");
  EXPECT_EQ(Calculate(shortcut), kNullError);

  server.Start();
  EXPECT_EQ(TextOf(cell), failed);
  EXPECT_EQ(Calculate(shortcut), kNullError);
  EXPECT_EQ(server.RequestCount(), 0);

  AdvanceAddinClock(kRetryDelay);
  const std::string loaded = Load(cell);
  EXPECT_EQ(LabelOf(loaded), "All Products (100 rows) ");
  EXPECT_EQ(Calculate(shortcut), 1);

  AdvanceAddinClock(kRetryDelay);
  EXPECT_EQ(TextOf(cell), loaded);
}

TEST_F(SelectionTrouble, CallsOfACancelledCalculationAreDroppedWhileTheLoadGoesOn) {
  server.Hold();
  const std::string products = TextOf(Selection({"products"}));
  const auto cancelled = BeginWaitingCalls(products);
  EXPECT_EQ(web.Statistic("requesthandlecount"), std::ssize(cancelled));
  Excel().CancelCalculation();

  // Excel calls again, and may use a handle again for quite another cell.
  const auto reused = Excel().Begin(Value(products, "pid", "50"), cancelled.front()->Handle());
  EXPECT_TRUE(Eventually([&] { return web.Statistic("requesthandlecount") == 1; }));

  const auto resumed = BeginWaitingCalls(products);
  server.Release();
  EXPECT_EQ(reused->Wait(), 50);
  EXPECT_EQ(AnswersTo(resumed), right_answers);
  EXPECT_EQ(web.Statistic("requesthandlecount"), 0);
  EXPECT_EQ(SentSql().size(), 2u);
}

TEST_F(SelectionTrouble, CallsThatWaitForAReplacedSelectionAreStillAnswered) {
  server.Hold();
  const auto calls = BeginWaitingCalls(TextOf(Selection({"products"})));
  Excel().Begin(Selection({"test"}))->Wait();
  server.Release();
  EXPECT_EQ(AnswersTo(calls), right_answers);
}

// Calls keep coming until the loads have ended, so some are queued just as one does. A call that
// comes in that very moment is rare, so many loads end.
TEST_F(SelectionTrouble, NoCallIsLostAsLoadsEnd) {
  Excel();
  RunOnThreads(4, [&](int thread) {
    for (int round = 0; round < 24; ++round) {
      const Formula cell = Selection({"products", std::to_string(round)}, {thread + 1});
      const std::string products = Excel().Begin(cell)->Wait().AsArgument();
      std::vector<std::shared_ptr<PendingCall>> calls;
      do {
        calls.push_back(Excel().Begin(Value(products, "price", "9", "id")));
      } while (!calls.front()->Answer() && calls.size() < 3000);
      EXPECT_THAT(AnswersTo(calls), testing::Each(SamplePrice(9)));
    }
  });
}

}  // namespace
}  // namespace quorvanta::test
