// From the worksheet function to the nodes: choosing the server, the GET and the failover.

#include "foundation/text/base64.h"
#include "tests/e2e/pinboard_fixture.h"
#include "tests/support/addin_clock.h"
#include "tests/support/sample_shop.h"

namespace quorvanta::test {
namespace {

using namespace std::chrono_literals;

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;
using testing::MatchesRegex;

class PinboardCall : public PinboardFixture {};

TEST_F(PinboardCall, SendsTheEncodedQueryWithTheNodesLogin) {
  const std::string password(12'000, 'x');
  DataServer guarded({.user = "till", .password = password});
  Open({{guarded.Host(), "till", password}});

  EXPECT_EQ(Ask({"product.price", "7"}), SamplePrice(7));
  EXPECT_EQ(Ask({"echo", "a b&c", "", "\xE9/~", "", "", "6", "r=1", "column"}),
            L"p1=a b&c;p3=\u00E9/~;p6=6;row=r=1");
  EXPECT_EQ(Ask({"product.price&p1=7"}), kNullError);

  const std::vector<RecordedRequest> requests = guarded.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].headers.at("authorization"), "basic " + Base64Encoded("till:" + password));
  EXPECT_EQ(requests[0].headers.at("user-agent"), "Quorvanta Excel");
  EXPECT_EQ(requests[1].target,
            "/OpenApi/Pinboard?name=echo&p1=a%20b%26c&p3=%e9%2f~&p6=6&row=r%3d1");
  EXPECT_EQ(requests[2].target, "/OpenApi/Pinboard?name=product.price%26p1%3d7");
}

TEST_F(PinboardCall, WithoutANameOrAServerItAnswersNull) {
  excel_.emplace();
  EXPECT_EQ(Ask({""}), kNullError);
  EXPECT_THAT(web_.Errors(), IsEmpty());

  EXPECT_EQ(Ask({"echo"}), kNullError);
  EXPECT_EQ(web_.ErrorCount("No data server is defined.  Please create or select a server"), 1);
  EXPECT_EQ(web_.Statistic("callcount_pinboard"), 2);
  EXPECT_EQ(Counter("echo", "count"), 0);
}

TEST_F(PinboardCall, TheOverrideChoosesAServerWithItsOwnCache) {
  DataServer other;
  other.Execute("update products set price = 99 where pid = 1");
  WriteProfile("other", {{other.Url()}});
  WriteProfile("unfinished", {});
  Open();
  const auto price_at = [&](std::string server) {
    return excel_->Calculate(Pinboard({"product.price", "1", "", "", "", "", "", "", "", server},
                                      {.row = 5, .column = 2}));
  };

  EXPECT_EQ(price_at(""), SamplePrice(1));
  EXPECT_EQ(price_at("OTHER"), 99);
  EXPECT_EQ(price_at("main"), SamplePrice(1));
  EXPECT_EQ(price_at("unfinished"), kNullError);
  EXPECT_EQ(price_at("east"), kNullError);
  EXPECT_THAT(web_.Errors()["Unable to find server (east)"].cells,
              ElementsAre("[Book1]Sheet1!R5C2"));
}

TEST_F(PinboardCall, AsksTheNodesInTurn) {
  DataServer failing;
  Open({{"https://till:99999"}, {failing.Url()}, {server_.Url()}});

  failing.Script("p1=1", {.status = 500, .usual_body = true});
  failing.Script("p1=2", {.drop = true});
  failing.Script("p1=3", {.body = "<html>Closed for stocktaking</html>"});
  for (const int number : {1, 2, 3}) EXPECT_EQ(Ask({"sum", std::to_string(number)}), number);
  EXPECT_EQ(server_.RequestCount(), 3);

  EXPECT_EQ(Ask({"sum", "4"}), 4);
  EXPECT_EQ(server_.RequestCount(), 3);
  EXPECT_EQ(Ask({"unknown"}), kNullError);

  const auto errors = web_.Errors();
  ASSERT_THAT(errors,
              ElementsAre(Key(MatchesRegex("Error \\d+ decoding server URL of https://till:99999")),
                          Key("Pinboard HTTP=0 (sum)"), Key("Pinboard HTTP=404 (unknown)"),
                          Key("Pinboard HTTP=500 (sum)")));
  EXPECT_EQ(errors.begin()->second.count, 1);
  EXPECT_EQ(Counter("sum", "network"), 4);
  EXPECT_EQ(Counter("sum", "error"), 0);
  EXPECT_EQ(Counter("unknown", "error"), 1);
}

TEST_F(PinboardCall, ANodeThatTricklesItsReplyGivesWayToTheNextWithinTheBound) {
  constexpr Milliseconds kWholeReplyWithin{60'000};
  DataServer trickling;
  Open({{trickling.Url()}, {server_.Url()}});
  trickling.Script("", {.body = R"({"data":{"Result":"too late"}})", .trickle = 500ms});

  const auto call = excel_->Begin(Pinboard({"sum", "7"}));
  ASSERT_TRUE(Eventually([&] { return trickling.RequestCount() == 1; }));
  AdvanceAddinClock(kWholeReplyWithin);
  EXPECT_EQ(call->Wait(), 7);
  excel_->EndCalculation();

  EXPECT_EQ(server_.RequestCount(), 1);
  EXPECT_EQ(web_.ErrorCount("Pinboard HTTP=0 (sum)"), 1);
  EXPECT_EQ(Counter("sum", "network"), 1);
}

TEST_F(PinboardCall, ANodeThatWasDownIsReachedOnceItIsBack) {
  Open();
  for (const int round : {1, 2}) {
    server_.Stop();
    EXPECT_EQ(Ask({"sum", std::to_string(round)}), kNullError);
    server_.Start();
    EXPECT_EQ(Ask({"sum", std::to_string(round)}), round);
  }
}

TEST_F(PinboardCall, AnEditedNodeServesTheVeryNextRequest) {
  DataServer moved({.user = "bob", .password = "changed"});
  Open({{server_.Url(), "ana", "secret"}});
  EXPECT_EQ(Ask({"sum", "1"}), 1);

  // Each request leaves a connection behind that the next must not reuse as it is.
  const std::tuple<std::string, std::string, CellValue> edits[] = {
      {"ip", moved.Host(), kNullError}, {"user", "bob", kNullError}, {"pass", "changed", 2}};
  for (const auto& [key, value, answer] : edits) {
    ASSERT_EQ(web_.SetConfig("server[0].node[0]." + key, value), 200);
    EXPECT_EQ(Ask({"sum", "2"}), answer) << key;
  }
  ASSERT_EQ(web_.SetConfig("server[0].node[0].user", "eve"), 200);
  EXPECT_EQ(Ask({"sum", "3"}), kNullError);
  EXPECT_EQ(server_.RequestCount(), 1);
  EXPECT_EQ(moved.RequestCount(), 4);
}

TEST_F(PinboardCall, HttpsMeansTlsWithATrustedServerOnAnyPort) {
  DataServer impostor({.tls = Tls::UnknownIssuer});
  DataServer secure({.user = "till", .password = "secret", .tls = Tls::Trusted});
  Open({{impostor.Url(), "till", "secret"}, {secure.Url(), "till", "secret"}});

  EXPECT_EQ(Ask({"sum", "2", "3"}), 5);
  EXPECT_EQ(impostor.RequestCount(), 0);
}

TEST_F(PinboardCall, TheStatisticsShowARequestWhileItRuns) {
  Open();
  server_.Hold();
  const auto call = excel_->Begin(Pinboard({"echo", "a", "", "c"}, {.row = 3, .column = 4}));
  ASSERT_TRUE(Eventually([&] { return server_.RequestCount() == 1; }));
  ASSERT_TRUE(Eventually(
      [&] { return web_.Data("/excelstats.json")["activenetwork"][0]["elapms"].GetInt() >= 30; }));

  const JsonDocument running = web_.Data("/excelstats.json");
  EXPECT_EQ(StringOf(running["activenetwork"][0]["url"]), "/OpenApi/Pinboard?name=echo&p1=a&p3=c");
  EXPECT_THAT(ToJsonText(running["activepinboards"]),
              MatchesRegex(R"(\[\{"sheet":"\[Book1\]Sheet1","cell":"R3C4","pinboard":"echo",)"
                           R"("p1":"a","p3":"c","df":131,"handle":"\w+","server":"\w+"\}\])"));

  server_.Release();
  EXPECT_EQ(call->Wait(), L"p1=a;p3=c");
  ASSERT_TRUE(BecomesIdle());
  const JsonDocument idle = web_.Data("/excelstats.json");
  EXPECT_FALSE(idle.HasMember("activenetwork") || idle.HasMember("activepinboards"));
  EXPECT_GE(Counter("echo", "networkms"), 30);
}

}  // namespace
}  // namespace quorvanta::test
