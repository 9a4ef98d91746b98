#include "foundation/system/http_connection.h"

#include <gmock/gmock.h>
#include <winhttp.h>

#include "foundation/system/module.h"
#include "foundation/text/code_page.h"
#include "tests/support/addin_imports.h"
#include "tests/support/data_server.h"
#include "tests/support/sample_shop.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

using namespace std::literals;
using testing::HasSubstr;

HttpConnection ConnectTo(const DataServer& server, const HttpSessionOptions& options = {}) {
  return HttpConnection::Open(options, ParseHttpUrl(WidenBytes(server.Url())).value().endpoint)
      .value();
}

TEST(HttpConnection, PostsABodyWithItsHeaders) {
  DataServer server({.user = "ann", .password = "pw"});
  const HttpRequest query{
      .verb = L"POST",
      .target = L"/OpenApi2/Proxyb/SQL1",
      .headers = {L"Authorization: basic replaced\r\n", L"Authorization: basic YW5uOnB3"},
      .body = "SQL1\x2B\0\0\0t\x13\x20select description from products"sv};

  const HttpResponse response = ConnectTo(server).Exchange(query);

  EXPECT_EQ(response.status, 200);
  EXPECT_THAT(response.body, HasSubstr(SampleDescription(100)));
  EXPECT_EQ(server.Requests().at(0).body, query.body);
}

TEST(HttpConnection, ChecksTheCertificate) {
  DataServer trusted({.tls = Tls::Trusted});
  DataServer impostor({.tls = Tls::UnknownIssuer});
  const HttpRequest request{.target = L"/OpenApi/Pinboard?name=echo&p1=a%20b"};

  EXPECT_THAT(ConnectTo(trusted).Exchange(request).body, HasSubstr("p1=a b"));
  EXPECT_EQ(ConnectTo(impostor).Exchange(request).status, 0);
  EXPECT_EQ(impostor.RequestCount(), 0);
}

DWORD request_flags = 0;

HINTERNET WINAPI RefusingOpenRequest(HINTERNET, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR*,
                                     DWORD flags) {
  request_flags = flags;
  return nullptr;
}

// No test may listen on the usual ports, so this one looks at what the system is asked for.
TEST(HttpConnection, Port443MeansTlsWhateverTheScheme) {
  const struct {
    uint16_t port;
    bool https;
    bool tls;
  } cases[] = {{443, false, true}, {0, true, true}, {0, false, false}, {8443, false, false}};

  RedirectImport(ThisModule(), L"winhttp.dll", "WinHttpOpenRequest",
                 reinterpret_cast<void*>(RefusingOpenRequest));
  for (const auto& [port, https, tls] : cases) {
    request_flags = ~DWORD{0};
    HttpConnection::Open({}, {L"127.0.0.1", port, https}).value().Exchange({});
    EXPECT_EQ(request_flags, tls ? WINHTTP_FLAG_SECURE : 0u) << port;
  }
}

TEST(HttpConnection, TellsAWholeBodyFromABrokenOne) {
  const std::string body(120'000, 'x');
  const struct {
    ScriptedReply reply;
    int status;
    bool complete;
  } cases[] = {
      {{.body = body}, 200, true},
      {{.status = 500, .body = body, .announce_length = false}, 500, true},
      {{.body = body, .cut_after = 60'000}, 200, false},
      {{.drop = true}, 0, false},
  };
  DataServer server;
  HttpConnection connection = ConnectTo(server);
  for (const auto& [reply, status, complete] : cases) {
    server.Script("/file", reply);
    const HttpResponse response = connection.Exchange({.target = L"/file"});
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.complete, complete);
    EXPECT_EQ(response.body == body, complete);
  }
}

TEST(HttpConnection, OutlivesAServerThatGoesAwayInMidRequest) {
  DataServer server;
  HttpConnection connection = ConnectTo(server);
  const HttpRequest request{.target = L"/OpenApi/Pinboard?name=product.price&p1=1"};

  server.Hold();
  std::jthread stopper([&] {
    EXPECT_TRUE(Eventually([&] { return server.RequestCount() == 1; }));
    server.Stop();
  });
  EXPECT_EQ(connection.Exchange(request).status, 0);
  stopper.join();
  EXPECT_EQ(connection.Exchange(request).status, 0);

  server.Release();
  server.Start();
  EXPECT_THAT(connection.Exchange(request).body, HasSubstr("11.25"));
}

TEST(HttpConnection, GivesUpOnASilentServer) {
  DataServer server;
  server.Hold();
  const TickTime start = TickClock::now();
  const HttpTimeouts timeouts{.receive = 200ms};
  EXPECT_EQ(ConnectTo(server, {.timeouts = timeouts}).Exchange({.target = L"/"}).status, 0);
  EXPECT_LT(TickClock::now() - start, kPatience);
}

TEST(HttpConnection, GivesUpOnAReplyThatIsNotWholeWithinItsTime) {
  DataServer server;
  HttpConnection connection = ConnectTo(server);
  const std::string body(1'000, 'x');
  server.Script("/slow", {.body = body, .trickle = 20ms});
  server.Script("/fast", {.body = body});

  // The whole of it would take 20 s, and no read waits as long as the time that is left.
  const TickTime start = TickClock::now();
  const HttpResponse given_up = connection.Exchange({.target = L"/slow", .whole_within = 300ms});
  EXPECT_LT(TickClock::now() - start, 5s);
  EXPECT_EQ(given_up.status, 0);
  EXPECT_TRUE(given_up.body.empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT));

  const HttpResponse next = connection.Exchange({.target = L"/fast", .whole_within = 10s});
  EXPECT_TRUE(next.complete && next.body == body);
}

TEST(HttpConnection, BreaksOffABodyOverItsSize) {
  DataServer server;
  HttpConnection connection = ConnectTo(server);
  for (const bool announced : {true, false}) {
    server.Script("", {.body = std::string(120'000, 'x'), .announce_length = announced});
    const HttpResponse response =
        connection.Exchange({.target = L"/", .largest_response_body = 100'000});
    EXPECT_EQ(response.status, 200);
    EXPECT_FALSE(response.complete);
    EXPECT_LE(response.body.size(), 100'000u);
  }
}

TEST(HttpConnection, NotModifiedIsWholeWithoutItsAnnouncedBody) {
  DataServer server;
  server.Script("", {.status = 304, .body = "unsent", .cut_after = 0});
  const HttpResponse response = ConnectTo(server).Exchange({.target = L"/"});
  EXPECT_TRUE(response.status == 304 && response.complete);
}

}  // namespace
}  // namespace quorvanta::test
