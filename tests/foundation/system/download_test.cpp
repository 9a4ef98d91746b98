/*
 * Downloads from a DataServer that replies as scripted, then checks the status, the body, the JSON
 * description and what the server received. Failures come back as a status with an empty body.
 * Where a test has to act during a transfer, the download runs on a second thread, and the test
 * waits for the request to arrive before it measures or moves the clock.
 */
#include "foundation/system/download.h"

#include <gmock/gmock.h>

#include <thread>

#include "foundation/system/module.h"
#include "tests/support/addin_imports.h"
#include "tests/support/data_server.h"
#include "tests/support/footprint.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

using test::DataServer;
using test::Tls;

// The tick count that this test's own code reads, put forward so that no test waits out a long
// limit. Waits of the tests read it too, so it is moved only once they are over.
std::atomic<ULONGLONG> ticks_ahead = 0;
// Keeps the real function for AdvancedTickCount, whose own call by name would lead back to itself
// once the import is redirected.
decltype(&GetTickCount64) system_tick_count = nullptr;

ULONGLONG AdvancedTickCount() { return system_tick_count() + ticks_ahead; }

void AdvanceOwnClock(Milliseconds step) {
  // Only the first call finds 0 and installs the redirection; later ones just add their step. The
  // step must not be zero, or the next call would install it again.
  if (ticks_ahead.fetch_add(step.count()) != 0) return;
  // Has to come before the redirection, after which this name yields AdvancedTickCount.
  system_tick_count = &GetTickCount64;
  test::RedirectImport(ThisModule(), L"kernel32.dll", "GetTickCount64",
                       reinterpret_cast<void*>(AdvancedTickCount));
}

TEST(Download, BringsEveryByteOverHttpAndOverTlsOnAnyPort) {
  std::string bytes;
  // A pattern of 251 bytes does not line up with buffers sized in powers of two, so a lost or
  // repeated block changes the body.
  for (int index = 0; index < 200'000; ++index) bytes += static_cast<char>(index % 251);

  for (const Tls tls : {Tls::None, Tls::Trusted}) {
    DataServer server({.tls = tls});
    server.Script("/file", {.body = bytes});
    const Download download = RSGeneral_DownloadURL_Direct(server.Url("/file?a=1&b=%20"));
    EXPECT_EQ(download.status, 200);
    // EXPECT_EQ would print both long strings on a failure.
    EXPECT_TRUE(download.body == bytes);

    test::RecordedRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method + " " + request.target, "GET /file?a=1&b=%20");
    EXPECT_EQ(request.headers["user-agent"], "Quorvanta-Agent/1.8");
  }
}

TEST(Download, SendsNothingToAServerThatCannotProveItself) {
  DataServer untrusted({.tls = Tls::UnknownIssuer}), plain;
  // One server has a certificate from an unknown issuer, the other speaks no TLS at all. Neither
  // may see a request, so there is no falling back to plain HTTP.
  for (DataServer* const server : {&untrusted, &plain}) {
    EXPECT_EQ(RSGeneral_DownloadURL_Direct("https://" + server->Host() + "/").status, 0);
    EXPECT_EQ(server->RequestCount(), 0);
  }
}

TEST(Download, SendsTheCallersHeadersAndDescribesTheResponse) {
  DataServer server;
  // The same name comes twice in different case. The raw list keeps both lines, while the headers
  // object has one lower-case entry with the later value, "b:c".
  server.Script("", {.status = 404, .headers = {"X-Zone:  a", "x-ZONE: b:c"}, .body = "gone"});
  JsonDocument description;
  const Download download = RSGeneral_DownloadURL_Direct(
      server.Url(),
      {.user_agent = "Mine/2", .headers = {"X-One: 1", "X-Two: 2"}, .description = &description});

  EXPECT_EQ(download.status, 404);
  EXPECT_EQ(download.body, "gone");
  EXPECT_THAT(server.Requests().at(0).headers,
              testing::IsSupersetOf({testing::Pair("user-agent", "Mine/2"),
                                     testing::Pair("x-one", "1"), testing::Pair("x-two", "2")}));
  EXPECT_THAT(ToJsonText(description),
              testing::MatchesRegex(R"(\{"httpstatus":404,"headersraw":\["HTTP/1.1 404.*)"
                                    R"("X-Zone: +a","x-ZONE: b:c".*\],"headers":\{.*)"
                                    R"("content-length":"4",.*"http/1.1 404.*":"",.*)"
                                    R"("x-zone":"b:c"\}\})"));
}

TEST(Download, ABodyThatDoesNotComeWholeIsAFailure) {
  const std::string body(100'000, 'x');
  // The replies end before any response, before the first body byte, and one byte short of the
  // end. Even the 99,999 bytes of the last must not be handed out as a body.
  const test::ScriptedReply broken[] = {
      {.drop = true},
      {.body = body, .cut_after = 0},
      {.body = body, .cut_after = body.size() - 1},
  };
  DataServer server;
  for (const test::ScriptedReply& reply : broken) {
    SCOPED_TRACE(&reply - broken);
    server.Script("", reply);
    JsonDocument description;
    const Download download =
        RSGeneral_DownloadURL_Direct(server.Url("/"), {.description = &description});
    EXPECT_EQ(download.status, kDownloadFailed);
    EXPECT_EQ(download.body.size(), 0u);
    EXPECT_EQ(ToJsonText(description), R"({"httpstatus":0})");
  }
}

TEST(Download, TakesNoMemoryOnTheServersWordAlone) {
  constexpr size_t kAnnounced = 200'000'000;
  DataServer server;
  // Announces 200 MB but sends 20 bytes, slowly. announce_length is off so that the server does
  // not add the true length.
  server.Script("", {.headers = {"Content-Length: " + std::to_string(kAnnounced)},
                     .body = std::string(20, 'x'),
                     .announce_length = false,
                     .trickle = std::chrono::milliseconds(50)});

  const size_t before = test::MeasureFootprint().heap_bytes;
  std::jthread download(
      [&] { EXPECT_EQ(RSGeneral_DownloadURL_Direct(server.Url("/")).status, 0); });
  // Measured before the request has arrived, the memory would say nothing about the download.
  ASSERT_TRUE(test::Eventually([&] { return server.RequestCount() == 1; }));
  SleepFor(std::chrono::milliseconds(300));
  // Allows growth of 20 MB, a tenth of what was announced.
  EXPECT_LT(test::MeasureFootprint().heap_bytes, before + kAnnounced / 10);
}

TEST(Download, TakesAsLongAsABodyKeepsComing) {
  // The body makes 65 pieces, and 65 * 5 s is 325 s, just above the 5 minutes checked below. On
  // the real clock each piece takes about 10 ms.
  constexpr Milliseconds kPieceTime{5'000};
  const std::string body(6'500'000, 'x');  // At 20 KB a second, it comes for over 5 minutes.
  DataServer server;
  server.Script("", {.body = body, .step_bytes = 100'000});
  Download download;
  std::jthread fetch([&] { download = RSGeneral_DownloadURL_Direct(server.Url("/")); });
  ASSERT_TRUE(test::Eventually([&] { return server.RequestCount() == 1; }));

  Milliseconds taken{};
  // Each turn moves the clock first and then sends a piece, so the download sees 5 seconds pass
  // before more data comes. Step returns false when nothing is left to send.
  for (; (AdvanceOwnClock(kPieceTime), server.Step()); taken += kPieceTime) {
    SleepFor(std::chrono::milliseconds(10));
  }
  // The other thread writes download, so it must have ended before the result is read.
  fetch.join();
  EXPECT_GT(taken, std::chrono::minutes(5));
  EXPECT_EQ(download.status, 200);
  EXPECT_TRUE(download.body == body);
}

TEST(Download, ABodyNeedsNoAnnouncedLength) {
  DataServer server;
  // Without a length, the closing of the connection marks the end of the body.
  server.Script("/closed", {.body = "whole", .announce_length = false});
  // Two chunks of 2 and 3 bytes, then the empty one that ends the body; the sizes must not appear
  // in the result.
  server.Script("/chunked", {.headers = {"Transfer-Encoding: chunked"},
                             .body = "2\r\nwh\r\n3\r\nole\r\n0\r\n\r\n",
                             .announce_length = false});
  EXPECT_EQ(RSGeneral_DownloadURL_Direct(server.Url("/closed")).body, "whole");
  EXPECT_EQ(RSGeneral_DownloadURL_Direct(server.Url("/chunked")).body, "whole");
}

TEST(Download, TellsABadUrlFromAServerThatIsDown) {
  for (const char* const url : {"", "no url", "ftp://127.0.0.1/file"}) {
    JsonDocument description;
    EXPECT_EQ(RSGeneral_DownloadURL_Direct(url, {.description = &description}).status,
              kDownloadBadUrl);
    // A bad URL leaves the description empty, whereas a failed transfer reports "httpstatus":0.
    EXPECT_EQ(ToJsonText(description), "{}");
  }
  DataServer server;
  // The address stays well formed after the stop, so the result must be the failure status and not
  // the one for a bad URL.
  server.Stop();
  EXPECT_EQ(RSGeneral_DownloadURL_Direct(server.Url("/")).status, kDownloadFailed);
}

}  // namespace
}  // namespace quorvanta
