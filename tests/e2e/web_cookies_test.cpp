// A browser sends the add-in every cookie of localhost, also those that pages on other ports set.
#include <gmock/gmock.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "tests/support/footprint.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/waiting.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using testing::StartsWith;

constexpr int kMostCookies = 180;  // Of one host, in Chromium.
constexpr size_t kCookieSize = 4096;
constexpr int kSeats = 64;

class WebCookies : public testing::Test {
 protected:
  // The key's cookie, as "name=value".
  std::string Key() const {
    std::string line = web_.KeyLine();
    return line.substr(std::string_view("Cookie: ").size(), line.size() - 10);
  }

  // A request of the configuration with other sites' cookies of `size` bytes around the key, and
  // `first` in front of them all. Without its end, when asked.
  std::string Request(int others, size_t size, const std::string& first = {}, bool whole = true) {
    std::string cookies = first.empty() ? "" : first + "; ";
    for (int i = 0; i < others; ++i) {
      const std::string name = "site" + std::to_string(i);
      cookies += name + "=" + std::string(size - name.size() - 1, 'v') + "; ";
      if (i == others / 2) cookies += Key() + "; ";
    }
    return "GET /excelconfig.json HTTP/1.1\r\nCookie: " + cookies + "x=1\r\n" +
           (whole ? "\r\n" : "");
  }

  static std::string AnswerTo(const std::string& request, RawClient client) {
    client.Send(request);
    return client.Finish();
  }

  std::string AnswerTo(const std::string& request) const {
    return AnswerTo(request, RawClient(web_.Port()));
  }

  WebClient web_;
  StandInExcel excel_;
};

TEST_F(WebCookies, AsManyAsABrowserSendsLeaveTheKeyToBeFound) {
  const std::string wrong_key = Key().substr(0, Key().find('=')) + "=not-the-key";
  // With the key and "x", 180 in all.
  EXPECT_THAT(AnswerTo(Request(kMostCookies - 2, kCookieSize)), StartsWith("HTTP/1.1 200"));
  EXPECT_THAT(AnswerTo(Request(kMostCookies - 3, kCookieSize, wrong_key)),
              StartsWith("HTTP/1.1 200"));

  EXPECT_THAT(AnswerTo(Request(kMostCookies - 1, 10)), StartsWith("HTTP/1.1 431"));
  EXPECT_THAT(AnswerTo(Request(kMostCookies - 2, 4300)), StartsWith("HTTP/1.1 431"));
  EXPECT_THAT(AnswerTo("GET /excelconfig.json HTTP/1.1\r\n" + web_.KeyLine() +
                       "X-Filler: " + std::string(65 * 1024, 'x') + "\r\n\r\n"),
              StartsWith("HTTP/1.1 431"));
}

TEST_F(WebCookies, EverySeatWithAHeadOfManyCookiesHoldsLittle) {
  constexpr size_t kMiB = 1024 * 1024;
  const std::string unfinished = Request(kMostCookies - 2, kCookieSize, {}, false);
  std::vector<RawClient> clients;
  for (int i = 0; i < kSeats; ++i) clients.emplace_back(web_.Port());
  const size_t before = MeasureFootprint().heap_bytes;
  {
    Rendezvous go(kSeats);
    std::vector<std::jthread> senders;
    for (RawClient& client : clients) {
      senders.emplace_back([&] {
        go.Meet();
        client.Send(unfinished);
      });
    }
  }
  SleepFor(std::chrono::milliseconds(500));  // For the server to take in what has come.
  const size_t added = MeasureFootprint().heap_bytes - before;
  std::printf("%d heads of %zu KB of cookies: %zu KB of heap added\n", kSeats,
              unfinished.size() / 1024, added / 1024);
  EXPECT_LT(added, 10 * kMiB);
  for (RawClient& client : clients) {
    client.Send("\r\n");
    EXPECT_THAT(client.Finish(), StartsWith("HTTP/1.1 200"));
  }
}

}  // namespace
}  // namespace quorvanta::test
