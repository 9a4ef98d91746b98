// The answers that need no exchange: the short circuit, the result cache and the auto-cache.

#include "foundation/text/code_page.h"
#include "tests/e2e/pinboard_fixture.h"
#include "tests/support/sample_shop.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

using Arguments = std::vector<std::string>;

class PinboardCaches : public PinboardFixture {
 protected:
  // Asks about one new product after another until a table answers.
  [[nodiscard]] bool TableLoads(const std::string& name, const std::string& location = "") {
    const int64_t before = Counter(name, "autocache");
    return Eventually([&] {
      Ask({name, std::to_string(++unknown_product_), location});
      return Counter(name, "autocache") > before;
    });
  }

  int unknown_product_ = 1000;
};

TEST_F(PinboardCaches, AProductWithoutAnIdNeedsNoServer) {
  Open();
  EXPECT_EQ(Ask({"product.description"}), L"");
  EXPECT_EQ(Ask({"Department.Description", "0"}), L"");
  EXPECT_EQ(Ask({"product.reorderlevel", "none"}), 0);
  EXPECT_EQ(Ask({"product.currentcost", "0"}), 0);
  EXPECT_EQ(Ask({"product.onhand", "", "1"}), 0);
  EXPECT_EQ(server_.RequestCount(), 0);
  EXPECT_EQ(ToJsonText(web_.Data("/excelstats.json")["pinboards"]["product.onhand"]),
            R"({"count":1,"error":0,"cache":0,"network":0,"shortcircuit":1,"autocache":0,)"
            R"("cachems":0,"networkms":0})");
}

TEST_F(PinboardCaches, OnlyTheVerySameQueryIsAnsweredFromTheResultCache) {
  // Neighbours have the same bytes, and so the same hash.
  const std::vector<std::pair<Arguments, CellValue>> cases = {
      {{"echo", "a|b", "c"}, L"p1=a|b;p2=c"},
      {{"echo", "a", "b|c"}, L"p1=a;p2=b|c"},
      {{"echo", "a\\", "b|c"}, L"p1=a\\;p2=b|c"},
      {{"echo", "a|b\\", "c"}, L"p1=a|b\\;p2=c"},
      {{"echo", "12"}, L"p1=12"},
      {{"echo", "21"}, L"p1=21"},
      {{"echo", "", "", "", "", "", "", "1"}, L"row=1"},
      {{"echo", "", "", "", "", "", "", "", "1"}, L""},
      {{"echo", "", "", "", "", "", "", "", "2"}, L""},
  };
  Open();
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [arguments, answer] : cases) EXPECT_EQ(Ask(arguments), answer);
    EXPECT_EQ(server_.RequestCount(), std::ssize(cases));
  }
  EXPECT_EQ(Counter("echo", "count"), 2 * std::ssize(cases));
  EXPECT_EQ(Counter("echo", "network"), std::ssize(cases));
  EXPECT_EQ(Counter("echo", "cache"), std::ssize(cases));
}

// A sheet filled down with one formula asks its question from every cell before the first answer
// is back. One request asks it; the cells that came meanwhile share its answer, or find it cached.
TEST_F(PinboardCaches, CellsThatAskOneQuestionAtOnceShareOneRequest) {
  constexpr int kQuestions = 3;
  constexpr int kCalls = 600;
  Open();
  server_.Hold();
  std::vector<std::shared_ptr<PendingCall>> calls(kCalls);
  RunOnThreads(6, [&](int thread) {
    for (int i = thread; i < kCalls; i += 6) {
      calls[i] = excel_->Begin(Pinboard({"echo", std::to_string(i % kQuestions)}, {.row = i + 1}));
    }
  });
  ASSERT_TRUE(Eventually([&] { return server_.RequestCount() >= kQuestions; }));
  SleepFor(Milliseconds(100));
  EXPECT_EQ(server_.RequestCount(), kQuestions);

  server_.Release();
  for (int i = 0; i < kCalls; ++i) {
    EXPECT_EQ(calls[i]->Wait(), L"p1=" + std::to_wstring(i % kQuestions)) << i;
  }
  EXPECT_EQ(server_.RequestCount(), kQuestions);
  EXPECT_EQ(Counter("echo", "network") + Counter("echo", "cache"), kCalls);
  EXPECT_EQ(Ask({"echo", "1"}), L"p1=1");
  EXPECT_EQ(server_.RequestCount(), kQuestions);
}

TEST_F(PinboardCaches, ProductTablesAreLoadedOnceAndAnswerForEveryProduct) {
  Open();
  ASSERT_TRUE(TableLoads("product.description"));
  ASSERT_TRUE(TableLoads("product.currentcost"));
  for (const char* location : {"1", "2", "9"}) ASSERT_TRUE(TableLoads("product.onhand", location));
  const int exchanges = server_.RequestCount(kPinboardRoute);

  for (int pid = 1; pid <= 20; ++pid) {
    const std::string id = std::to_string(pid);
    EXPECT_EQ(Ask({"product.description", id}), WidenBytes(SampleDescription(pid)));
    EXPECT_EQ(Ask({"product.currentcost", id}), SampleCost(pid));
    EXPECT_EQ(Ask({"product.onhand", id, "1"}), SampleOnHand(pid, 1));
    EXPECT_EQ(Ask({"product.onhand", id, "2"}), SampleOnHand(pid, 2));
    EXPECT_EQ(Ask({"product.onhand", id, "9"}), 0);
  }
  EXPECT_EQ(Ask({"product.description", "999"}), L"");
  EXPECT_EQ(server_.RequestCount(kPinboardRoute), exchanges);
  EXPECT_EQ(server_.RequestCount("select"), 5);

  // No table knows what further parameters mean, nor the stock of all locations together.
  Ask({"product.description", "1", "fr"});
  Ask({"product.currentcost", "1", "", "", "", "x"});
  Ask({"product.onhand", "1", "1", "x"});
  EXPECT_EQ(Ask({"product.onhand", "1", "0"}), SampleOnHand(1, 1) + SampleOnHand(1, 2));
  EXPECT_EQ(server_.RequestCount(kPinboardRoute), exchanges + 4);
  EXPECT_EQ(server_.RequestCount("select"), 5);
}

// A cost is asked of the server while its table is on its way; stock awaits its table, with no
// thread waiting meanwhile, and every call of it is answered from the table when it comes.
TEST_F(PinboardCaches, StockAwaitsItsTableWhileACostIsAskedOfTheServer) {
  Open();
  server_.Hold("select");
  for (const int pid : {1, 2}) {
    EXPECT_EQ(Ask({"product.currentcost", std::to_string(pid)}), SampleCost(pid));
  }
  std::vector<std::shared_ptr<PendingCall>> stock;
  for (const int pid : {1, 2}) {
    stock.push_back(excel_->Begin(Pinboard({"product.onhand", std::to_string(pid), "1"})));
  }
  EXPECT_TRUE(Eventually([this] { return server_.RequestCount("location_id=1") == 1; }));
  EXPECT_EQ(server_.RequestCount(kPinboardRoute), 2);
  EXPECT_FALSE(stock[0]->Answer() || stock[1]->Answer());

  server_.Release();
  for (const int pid : {1, 2}) EXPECT_EQ(stock[pid - 1]->Wait(), SampleOnHand(pid, 1));
  excel_->EndCalculation();
  EXPECT_EQ(Counter("product.onhand", "autocache"), 2);
  EXPECT_EQ(server_.RequestCount(kPinboardRoute), 2);
}

TEST_F(PinboardCaches, ATableThatFailedToLoadIsNotTakenForAnEmptyOne) {
  Open();
  server_.Script("location_id=1", {.status = 500});
  server_.Script("location_id=2", {.usual_body = true, .cut_after = 60});
  server_.Script("location_id=3", {.body = std::string("QERR\x08\0\0\0", 8)});
  server_.Execute("insert into products_inventory select pid, 3, 5 from products");

  for (int pid = 1; pid <= 10; ++pid) {
    const std::string id = std::to_string(pid);
    EXPECT_EQ(Ask({"product.onhand", id, "1"}), SampleOnHand(pid, 1));
    EXPECT_EQ(Ask({"product.onhand", id, "2"}), SampleOnHand(pid, 2));
    EXPECT_EQ(Ask({"product.onhand", id, "3"}), 5);
  }
  EXPECT_EQ(Counter("product.onhand", "autocache"), 0);
  EXPECT_EQ(server_.RequestCount("select"), 3);
}

TEST_F(PinboardCaches, ATableWithAColumnOfTheWrongLengthOrAnOversizedIdIsNotUsed) {
  const std::pair<const char*, const char*> ids_and_quantities[] = {
      {"0101 0102 0103", "0107"},
      {"0101", "0107 0107 0107"},
      {"0101 0103 0104 0102", "0107 0107 0107 0107"},
      {"0101 08 0200000001000000 0103", "0107 0107 0107"},  // Its lower half is 2.
  };
  Open();
  int location = 10;
  for (const auto& [ids, quantities] : ids_and_quantities) {
    const std::string at = std::to_string(++location);
    server_.Execute("insert into products_inventory values (2, " + at + ", 5)");
    server_.Script("location_id=" + at,
                   {.body = WirePacket("DATS", WireColumn("pid", 3, Wire(ids)) +
                                                   WireColumn("qoh", 3, Wire(quantities)))});
    // A new Column keeps the result cache out of it.
    for (int call = 0; call < 10; ++call) {
      EXPECT_EQ(Ask({"product.onhand", "2", at, "", "", "", "", "", std::to_string(call)}), 5)
          << ids;
    }
  }
  EXPECT_EQ(Counter("product.onhand", "autocache"), 0);
}

TEST_F(PinboardCaches, ATableHoldsTheQuantitiesThatTheServerWouldAnswer) {
  server_.Execute("update products_inventory set qoh = iif(pid = 1, 0.25, 5000000000)");
  Open();
  ASSERT_TRUE(TableLoads("product.onhand", "1"));
  EXPECT_EQ(Ask({"product.onhand", "1", "1"}), 0.25);
  EXPECT_EQ(Ask({"product.onhand", "2", "1"}), 5e9);
}

TEST_F(PinboardCaches, TheSettingTurnsOffTheAutoCacheAlone) {
  WriteSettings(R"({"autocache":0})");
  Open();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Ask({"product.description", "3"}), WidenBytes(SampleDescription(3)));
    EXPECT_EQ(Ask({"product.description", "0"}), L"");
  }
  EXPECT_EQ(server_.RequestCount(), 1);
}

}  // namespace
}  // namespace quorvanta::test
