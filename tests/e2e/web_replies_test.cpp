// How long the local web server goes on with a response, on a connection however old, and when it
// ends a connection.
#include <gmock/gmock.h>

#include "foundation/system/socket.h"
#include "tests/support/addin_clock.h"
#include "tests/support/config_files.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

constexpr size_t kPageBytes = 16 * 1024 * 1024;  // Far more than the sockets' buffers hold.
constexpr Milliseconds kIdleStep = 80s;          // Short of the 90 s that a connection may idle.

// The pages in the add-in's cache, before it opens.
std::string CachePages() {
  WriteSettings(R"({"usingreportlevel":7.5})");
  const std::string large(kPageBytes, 'p');
  WriteDataFile(L"rr(7)_large.htm", large);
  WriteDataFile(L"rr(7)_small.htm", "small");
  return large;
}

class WebReplies : public testing::Test {
 protected:
  std::string Get(std::string_view page) const {
    return "GET /rr/" + std::string(page) + " HTTP/1.1\r\n" + web_.KeyLine() + "\r\n";
  }

  // Keeps a connection in use, with a request short of each idle limit, until it is so old.
  void Age(RawClient& client, Milliseconds age) const {
    for (Milliseconds aged{}; aged < age; aged += kIdleStep) {
      client.Send(Get("small.htm"));
      ASSERT_THAT(ReadResponse(client), EndsWith("\r\n\r\nsmall"));
      AdvanceAddinClock(kIdleStep);
    }
  }

  // One response, or what came of it before the server closed. Reads as a browser does over a
  // slow line, so that the server has to wait for room again and again.
  static std::string ReadResponse(RawClient& client) {
    std::string bytes;
    size_t whole = std::string::npos;
    while (bytes.size() < whole && WaitReadable(client.Socket(), kPatience) == SocketWait::Ready &&
           ReceiveSome(client.Socket(), bytes, 256 * 1024)) {
      const size_t head_end = bytes.find("\r\n\r\n");
      if (whole == std::string::npos && head_end != std::string::npos) {
        const size_t length = bytes.find("Content-Length: ");
        whole = head_end + 4 + std::stoul(bytes.substr(length + 16));
      }
      SleepFor(2ms);
    }
    return bytes;
  }

  static bool ReplyHasBegun(const RawClient& client) {
    return WaitReadable(client.Socket(), kPatience) == SocketWait::Ready;
  }

  const std::string page_ = CachePages();
  WebClient web_;
  StandInExcel excel_;
};

TEST_F(WebReplies, ALargeResponseOnAnOldConnectionArrivesWhole) {
  RawClient client(web_.Port());
  Age(client, 6min);
  client.Send(Get("large.htm"));
  EXPECT_TRUE(ReadResponse(client).ends_with("\r\n\r\n" + page_));
}

TEST_F(WebReplies, AReaderThatStopsIsCutWhenItsResponseHasTakenFiveMinutes) {
  for (const Milliseconds stopped : {290s, 310s}) {
    SCOPED_TRACE(stopped.count());
    RawClient client(web_.Port());
    client.Send(Get("large.htm"));
    ASSERT_TRUE(ReplyHasBegun(client));
    AdvanceAddinClock(stopped);
    const std::string response = ReadResponse(client);
    EXPECT_EQ(response.ends_with("\r\n\r\n" + page_), stopped < 300s) << response.size();
  }
}

TEST_F(WebReplies, NoResponseBeginsOnceTheConnectionsTimeIsOver) {
  RawClient client(web_.Port());
  Age(client, 480s);
  // Two requests together: the first is answered before the connection's 510 s are over, and the
  // second only after them.
  client.Send(Get("large.htm") + Get("small.htm"));
  ASSERT_TRUE(ReplyHasBegun(client));
  AdvanceAddinClock(40s);
  EXPECT_TRUE(ReadResponse(client).ends_with("\r\n\r\n" + page_));
  EXPECT_EQ(client.ReadUntilClosed(), "");
}

TEST_F(WebReplies, ARequestThatAsksForTheEndEndsItsConnectionOnceAnswered) {
  RawClient client(web_.Port());
  client.Send("GET /rr/large.htm HTTP/1.1\r\nConnection: keep-alive, Close\r\n" + web_.KeyLine() +
              "\r\n");
  ASSERT_TRUE(ReplyHasBegun(client));
  // What a peer still sends as the response goes out costs it none of the response.
  client.Send("\r\n");
  const std::string response = ReadResponse(client);
  EXPECT_THAT(response, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(response, HasSubstr("\r\nConnection: close\r\n"));
  EXPECT_TRUE(response.ends_with("\r\n\r\n" + page_)) << response.size();
  EXPECT_EQ(client.ReadUntilClosed(), "");
}

}  // namespace
}  // namespace quorvanta::test
