/*
 * Tests the parts that turn bytes into requests and responses into bytes, all in memory without a
 * socket. The stream tests feed one fixed text to a fresh reader in pieces of each size from one
 * byte to the whole, and empty the reader after each piece, because a single piece may complete
 * several requests. The rest checks the rule for foreign pages and the exact text of response
 * heads.
 */
#include "webui/http/web_request.h"

#include <gmock/gmock.h>

#include "webui/http/request_origin.h"
#include "webui/http/web_response.h"

namespace quorvanta {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST(WebRequest, AHeadGivesItsMethodPathQueryAndHeaders) {
  const WebRequest request = WebRequest_ParseHead(
      "PUT /a?x%41=b%20c&y=d+e=f#z=1 HTTP/1.1\r\nX-Twice: 1\r\nContent-Type:  "
      "t;n:v\nx-TWICE:2\r\n\r\n");
  EXPECT_EQ(request.method, WebMethod::Put);
  // The path keeps the whole target as sent, query and fragment included. In the query only values
  // are decoded, names stay raw ("x%41"), the first "=" splits, and "#" ends it. Of a repeated
  // header the last value wins, under a lower-case name.
  EXPECT_EQ(request.path, "/a?x%41=b%20c&y=d+e=f#z=1");
  EXPECT_THAT(request.query, ElementsAre(Pair("x%41", "b c"), Pair("y", "d e=f")));
  EXPECT_THAT(request.headers, ElementsAre(Pair("content-type", "t;n:v"), Pair("x-twice", "2")));
  // Methods are matched by case, so "get" is not GET.
  EXPECT_EQ(WebRequest_ParseHead("get /a HTTP/1.1").method, WebMethod::Other);
}

TEST(WebRequestReader, FindsTheSameRequestsWhereverTheBytesAreCut) {
  // The 8 bytes of the first body contain a blank line, which must not end anything. A length of
  // -5 counts as no body. 4294967298 is 2^32 + 2: cut to 32 bits it would be 2, and "/neverab"
  // would turn up as a fourth request.
  constexpr std::string_view kStream =
      "POST /one HTTP/1.1\r\nContent-Length: 8\r\n\r\nab\r\n\r\ncd"
      "POST /two HTTP/1.1\r\nContent-Length: -5\r\n\r\n"
      "GET /three HTTP/1.1\r\n\r\n"
      "POST /never HTTP/1.1\r\nContent-Length: 4294967298\r\n\r\nabc";
  for (size_t piece = 1; piece <= kStream.size(); ++piece) {
    WebRequestReader reader;
    std::vector<std::string> found;
    for (size_t at = 0; at < kStream.size(); at += piece) {
      reader.Append(kStream.substr(at, piece));
      while (const auto request = reader.Next()) found.push_back(request->path + request->body);
    }
    ASSERT_THAT(found, ElementsAre("/oneab\r\n\r\ncd", "/two", "/three")) << piece;
  }
}

TEST(WebRequestReader, KeepsOnlyTheCookiesThatItIsToldOfWhereverTheBytesAreCut) {
  // The header name comes in two spellings, with and without a space after the colon, and the
  // second head holds a stray line feed. The last body is 17 bytes that look like a cookie line
  // and must come through unfiltered.
  constexpr std::string_view kStream =
      "GET /a HTTP/1.1\r\nCookie: other=1; key=k1; x\r\nHost: h\r\n\r\n"
      "GET /b HTTP/1.1\r\nCOOKIE:key=k2;other=2\r\n\n\r\n\r\n"
      "POST /c HTTP/1.1\r\nContent-Length: 17\r\n\r\nCookie: other=3\r\n";
  const WebCookieFilter keys = [](std::string_view name, std::string_view) {
    return name == "key";
  };
  for (size_t piece = 1; piece <= kStream.size(); ++piece) {
    WebRequestReader reader({}, keys);
    std::vector<std::string> found;
    for (size_t at = 0; at < kStream.size(); at += piece) {
      reader.Append(kStream.substr(at, piece));
      while (const auto request = reader.Next()) {
        const std::string* const cookies = request->FindHeader("cookie");
        found.push_back(request->path + "|" + (cookies ? *cookies : "") + "|" + request->body);
      }
    }
    ASSERT_THAT(found, ElementsAre("/a|key=k1;|", "/b|key=k2;|", "/c||Cookie: other=3\r\n"))
        << piece;
  }
}

// As a browser sends them, and a connection receives them: 4 KB at a time.
TEST(WebRequestReader, TakesInAsManyCookiesAsABrowserSendsAndNoMoreOfAnythingElse) {
  // Writes `count` cookies after the one named "key", so 179 makes 180 in all.
  const auto cookies = [](int count, size_t size) {
    std::string header = "Cookie: key=k";
    for (int i = 0; i < count; ++i)
      header += "; c" + std::to_string(i) + "=" + std::string(size, 'v');
    return header;
  };
  const std::string kilobytes(70 * 1024, 'x');
  // The first row comes to 733,266 characters in 180 cookies and is still taken. The others go
  // past one bound each: the number of cookies, their total size, the size of one cookie, or the
  // size of other headers.
  const std::pair<std::string, bool> heads[] = {
      {cookies(179, 4090), true},          {cookies(180, 10), false},  // 181 cookies.
      {cookies(179, 4300), false},                                     // Over 740 KB.
      {"Cookie: one=" + kilobytes, false},  // No browser sends a cookie of more than 4 KB.
      {"X-Filler: " + kilobytes, false},
  };
  for (const auto& [header, taken] : heads) {
    SCOPED_TRACE(header.size());
    const std::string head = "GET /a HTTP/1.1\r\n" + header + "\r\nHost: h\r\n\r\n";
    WebRequestReader reader({},
                            [](std::string_view name, std::string_view) { return name == "key"; });
    size_t most_held = 0;
    std::optional<WebRequest> request;
    for (size_t at = 0; at < head.size() && !reader.HeadIsTooLarge(); at += 4096) {
      reader.Append(std::string_view(head).substr(at, 4096));
      // Overwritten on each pass. The request is still there after the loop because the head ends
      // within the last piece.
      request = reader.Next();
      most_held = std::max(most_held, reader.BufferedBytes());
    }
    EXPECT_EQ(request.has_value(), taken);
    EXPECT_EQ(reader.HeadIsTooLarge(), !taken);
    // A refused head leaves `request` empty, so the checks below must not touch it.
    if (!taken) continue;
    // A head of over 700 KB passes through less than 16 KB of buffer, so unwanted cookies have to
    // be dropped as they arrive, not when the head is whole.
    EXPECT_LT(most_held, 16u * 1024);
    EXPECT_EQ(*request->FindHeader("cookie"), "key=k;");
    EXPECT_EQ(*request->FindHeader("host"), "h");
  }
}

TEST(RequestOrigin, OnlyThisServersOwnPagesAndProgramsAreLetIn) {
  const auto is_foreign = [](const std::string& header) {
    return IsFromForeignPage(WebRequest_ParseHead("GET / HTTP/1.1\r\n" + header), 8123);
  };
  // The empty entry has neither Host nor Origin and is let in. A Host may leave out the port.
  for (const char* own : {"", "Host: LOCALHOST", "Host: 127.0.0.1:8123", "Host: [::1]:8123",
                          "Origin: http://localhost:8123", "Origin: http://[::1]:8123"}) {
    EXPECT_FALSE(is_foreign(own)) << own;
  }
  for (const char* foreign :
       {"Host:", "Host: evil.test:8123", "Host: localhost.evil.test", "Host: 127.0.0.10",
        "Host: localhost:1@evil.test", "Origin: null", "Origin: http://localhost",
        "Origin: http://localhost:81234", "Origin: https://localhost:8123",
        "Host: localhost:8123\r\nOrigin: http://evil.test:8123"}) {
    EXPECT_TRUE(is_foreign(foreign)) << foreign;
  }
}

TEST(WebResponse, EveryHeadHasOneLengthAndForbidsCachingFramingSniffingAndReferrers) {
  // Status 0 is written as 200. The JSON type is filled in where a body has none, while
  // "text/html" with an empty body yields no Content-Type at all.
  const std::pair<WebResponse, std::string> cases[] = {
      {{0, "", "{}"}, "200 OK\r\nContent-Length: 2\r\nContent-Type: application/json\r\n"},
      {{200, "text/html", ""}, "200 OK\r\nContent-Length: 0\r\n"},
      {{303, "", "", {"Location: /rr/a.htm", "Set-Cookie: a=b"}},
       "303 See Other\r\nContent-Length: 0\r\nLocation: /rr/a.htm\r\nSet-Cookie: a=b\r\n"},
      {{403}, "403 Forbidden\r\nContent-Length: 0\r\n"},
      {{404}, "404 Not Found\r\nContent-Length: 0\r\n"},
      {{405}, "405 Hmmm\r\nContent-Length: 0\r\n"},
      {{431}, "431 Request Header Fields Too Large\r\nContent-Length: 0\r\n"},
  };
  for (const auto& [response, start] : cases) {
    // Compares the whole head, so a header that is doubled, missing or out of order fails.
    EXPECT_EQ(WebResponse_BuildHead(response),
              "HTTP/1.1 " + start +
                  "Cache-Control: no-store, no-cache, must-revalidate, max-age=0, s-maxage=0, "
                  "proxy-revalidate\r\nPragma: no-cache\r\nExpires: -1\r\n"
                  "Content-Security-Policy: frame-ancestors 'none'\r\nX-Frame-Options: DENY\r\n"
                  "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n\r\n");
  }
}

}  // namespace
}  // namespace quorvanta
