/*
 * Drives PageAccess without a socket: request heads are parsed from text, routed in front of a
 * stub router, and judged by the response. The fixture's helpers build on each other: Visit spends
 * a ticket, KeyLine turns the cookie from such a visit into a header line, and the tests pass that
 * line to Answer with further requests. One PageAccess serves a whole test, so the order of visits
 * within it matters.
 */
#include "webui/routes/page_access.h"

#include <gmock/gmock.h>

namespace quorvanta::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Becomes part of the cookie names, as in "QuorvantaKey5123", so the names spelled out in the
// tests must change with it.
constexpr uint16_t kPort = 5123;
constexpr char kPage[] = "/rr/QuorvantaExcelConfig.htm";

class PageAccessTest : public testing::Test {
 protected:
  explicit PageAccessTest(Milliseconds ticket_lifetime = PageAccess::kTicketLifetime)
      : access_(ticket_lifetime) {
    // Needed before any visit: without a port even a fresh ticket is refused, as the last test
    // shows.
    access_.SetPort(kPort);
  }

  WebResponse Answer(const std::string& request_line, const std::string& headers = "") {
    // A body of "served" proves that a request got past the access check to the router.
    const WebRouter served = [](const WebRequest&) { return WebResponse{.body = "served"}; };
    return access_.Route(WebRequest_ParseHead(request_line + " HTTP/1.1\r\n" + headers), served)
        .value();
  }

  WebResponse Visit(const std::string& ticket) {
    return Answer("GET " + std::string(kPage) + "?ticket=" + ticket);
  }

  // The header line that a browser sends back, from a visit with a new ticket.
  std::string KeyLine(PageKey key = PageKey::Browser) {
    // Each call spends a ticket of its own, so callers may ask for several keys.
    const WebResponse visit = Visit(access_.NewTicket(key));
    // A refusal has no headers, so at() throws here if the visit was not let in.
    const std::string& cookie = visit.headers.at(1);
    // Keeps what stands between the first space and the first semicolon: "Set-Cookie:
    // QuorvantaKey5123=v; Path=/" gives "QuorvantaKey5123=v". The other cookie in front means that
    // the key has to be found in second place. The line end is left to the caller.
    return "Cookie: other=1; " +
           cookie.substr(cookie.find(' ') + 1, cookie.find(';') - cookie.find(' ') - 1);
  }

  PageAccess access_;
};

TEST_F(PageAccessTest, ATicketLetsOneVisitInAndIsLeftOutOfTheAddress) {
  const std::string ticket = access_.NewTicket();
  const WebResponse visit = Visit(ticket);
  EXPECT_EQ(visit.status, kHttpSeeOther);
  ASSERT_EQ(visit.headers.size(), 2u);
  EXPECT_EQ(visit.headers[0], "Location: " + std::string(kPage));
  EXPECT_THAT(visit.headers[1], StartsWith("Set-Cookie: QuorvantaKey5123="));
  EXPECT_THAT(visit.headers[1], EndsWith("; Path=/; HttpOnly; SameSite=Strict"));
  // The key is a value of its own, so knowing the spent ticket does not give the key.
  EXPECT_THAT(visit.headers[1], Not(HasSubstr(ticket)));

  // The first visit took the ticket, so the same address now gets the refusal page.
  const WebResponse again = Visit(ticket);
  EXPECT_EQ(again.status, kHttpForbidden);
  EXPECT_THAT(again.body, HasSubstr("<b>Quorvanta Retail</b> menu"));
  EXPECT_EQ(again.content_type, "text/html");

  const std::string key = KeyLine() + "\r\n";
  for (const char* request : {"GET /excelconfig.json", "POST /setconfig", "GET /rr/excel.js"}) {
    EXPECT_EQ(Answer(request, key).body, "served") << request;
  }
}

TEST_F(PageAccessTest, NothingElseIsLetIn) {
  const std::string key = KeyLine();
  // Looks for the "=" from the key's name onwards, since "other=1" has one further ahead.
  const std::string value = key.substr(key.find('=', key.find("QuorvantaKey")) + 1);
  const std::string ticket = access_.NewTicket();
  // Four rows carry the same unspent ticket, each with something else wrong: the path, the method,
  // a control character or the fetch site. The cookie rows vary the port in the name, cut the
  // value short or leave it empty.
  const std::pair<std::string, std::string> requests[] = {
      {"GET /excelconfig.json", ""},
      {"POST /setconfig", "Cookie: QuorvantaKey5124=" + value},
      {"POST /setconfig", "Cookie: QuorvantaKey5123=" + value.substr(1)},
      {"POST /setconfig", "Cookie: QuorvantaKey5123="},
      {"GET /excelconfig.json?ticket=" + ticket, ""},
      {"POST " + std::string(kPage) + "?ticket=" + ticket, ""},
      {"GET /rr/a.htm\x7F?ticket=" + ticket, ""},
      // A page on another port of localhost is sent the cookie, but learns nothing.
      {"GET /excelconfig.json", key + "\r\nSec-Fetch-Site: same-site"},
      {"POST /setconfig", key + "\r\nSec-Fetch-Site: cross-site"},
      {"GET /rr/excel.js?ticket=" + ticket, "Sec-Fetch-Site: same-site"},
  };
  for (const auto& [request, header] : requests) {
    const WebResponse refusal = Answer(request, header + "\r\n");
    EXPECT_EQ(refusal.status, kHttpForbidden) << request << header;
    EXPECT_THAT(refusal.body, HasSubstr("Quorvanta Retail menu")) << request;
    EXPECT_TRUE(refusal.headers.empty());
  }
  // Still works after all those refusals, so none of them took the ticket.
  EXPECT_EQ(Visit(ticket).status, kHttpSeeOther);
}

TEST_F(PageAccessTest, OnlyTheDialogsKeyOpensTheWizardsRoutes) {
  const std::string browser = KeyLine() + "\r\n";
  const std::string dialog = KeyLine(PageKey::Dialog) + "\r\n";
  EXPECT_NE(dialog.find("QuorvantaDialogKey5123="), std::string::npos) << dialog;
  // One path carries a query, which must not keep it from being recognised as a wizard's route.
  for (const char* request : {"GET /pinboardwizard.json", "GET /UploadWizard.json?x",
                              "POST /setpinboardwizard", "POST /excelcall"}) {
    EXPECT_EQ(Answer(request, browser).status, kHttpForbidden) << request;
    EXPECT_EQ(Answer(request, dialog).body, "served") << request;
  }
  // The ordinary routes take either key. "same-origin" and "none" pass here, where
  // NothingElseIsLetIn has "same-site" and "cross-site" refused.
  for (const std::string& key : {browser, dialog}) {
    EXPECT_EQ(Answer("GET /excelconfig.json", key + "Sec-Fetch-Site: same-origin\r\n").body,
              "served");
    EXPECT_EQ(Answer("GET /rr/excel.js", key + "Sec-Fetch-Site: none\r\n").body, "served");
  }
}

TEST_F(PageAccessTest, TheHeadAloneIsJudgedWithoutTakingTheTicket) {
  const std::string ticket = access_.NewTicket();
  const auto refused = [&](const std::string& head) {
    return access_.Refuse(WebRequest_ParseHead(head + "\r\n")).has_value();
  };
  const std::string visit = "GET " + std::string(kPage) + "?ticket=" + ticket + " HTTP/1.1\r\n";
  EXPECT_FALSE(refused(visit));
  // Asked twice on purpose: had the first call taken the ticket, this one would be refused.
  EXPECT_FALSE(refused(visit));
  EXPECT_TRUE(refused("GET " + std::string(kPage) + "?ticket=x HTTP/1.1\r\n"));
  // The body is announced but never supplied, so the refusal rests on the head alone.
  EXPECT_TRUE(refused("POST /setconfig HTTP/1.1\r\nContent-Length: 19000000\r\n"));
  // The browser's key is valid but does not reach this route; the next line shows it opening
  // another.
  EXPECT_TRUE(refused("POST /excelcall HTTP/1.1\r\n" + KeyLine() + "\r\n"));
  EXPECT_FALSE(refused("POST /setconfig HTTP/1.1\r\n" + KeyLine() + "\r\n"));
  EXPECT_EQ(Visit(ticket).status, kHttpSeeOther);
}

TEST_F(PageAccessTest, TicketsThatWereNeverUsedRunOut) {
  const std::string oldest = access_.NewTicket();
  const std::string next = access_.NewTicket();
  // Counting from 2 includes the two tickets above, so one more is made than may be open. With a
  // limit of 3 the loop would run for 2 and 3, making four in all, and only the oldest would give
  // way.
  for (size_t more = 2; more < PageAccess::kMaxOpenTickets + 1; ++more) access_.NewTicket();
  EXPECT_EQ(Visit(oldest).status, kHttpForbidden);
  EXPECT_EQ(Visit(next).status, kHttpSeeOther);

  // A negative lifetime has a ticket run out as it is made, so the test need not sleep.
  PageAccess stale(Milliseconds(-1));
  stale.SetPort(kPort);
  const WebRequest visit = WebRequest_ParseHead("GET /rr/a.htm?ticket=" + stale.NewTicket());
  EXPECT_EQ(stale.Route(visit, {})->status, kHttpForbidden);
}

TEST(PageAccess, LetsNothingInBeforeItKnowsThePort) {
  // SetPort is left out here; the ticket itself is fresh.
  PageAccess access;
  const WebRequest visit = WebRequest_ParseHead("GET /rr/a.htm?ticket=" + access.NewTicket());
  EXPECT_EQ(access.Route(visit, {})->status, kHttpForbidden);
}

}  // namespace
}  // namespace quorvanta::test
