#include "webui/routes/page_access.h"

#include <algorithm>

#include "foundation/system/immortal.h"
#include "foundation/system/secret.h"
#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

constexpr std::string_view kPagePrefix = "/rr/";
constexpr std::string_view kTicketName = "ticket";
constexpr std::string_view kCookiePrefix = "QuorvantaKey";

// What the user sees who opens a page otherwise: from a bookmark, another browser, or a program.
constexpr std::string_view kOpenFromExcelPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <title>Open this page from Excel</title>
  <link rel="icon" href="data:,">
  <style>
    body { font: 15px/1.5 "Segoe UI", system-ui, sans-serif; color: #1f2328; margin: 0; }
    main { max-width: 38em; margin: 4em auto; padding: 0 1.5em; }
    h1 { font-size: 1.5em; font-weight: 600; }
  </style>
</head>
<body>
  <main>
    <h1>Open this page from Excel</h1>
    <p>The pages of the Quorvanta add-in open only in the browser that Excel sends to them, so that
      no other program or web site can read or change your settings.</p>
    <p>In Excel, on the <b>Add-ins</b> tab, open the <b>Quorvanta Retail</b> menu and choose
      <b>Configure Server</b> or <b>View Logs</b>. The wizards open from the same menu.</p>
    <p>A bookmark, an address copied into another browser, or a page left open while Excel was
      restarted cannot open them.</p>
  </main>
</body>
</html>
)";

// What a route tells a script or a program, in the form of the routes' other refusals.
constexpr std::string_view kOpenFromExcelJson =
    R"({"errormessage":"Open the Quorvanta pages from Excel: Add-ins tab, Quorvanta Retail menu."})";

bool IsPage(std::string_view path) { return StartsWithNoCase(path, kPagePrefix); }

// The address is sent back in a header, so it may hold nothing that could end one.
bool IsPlainPath(std::string_view path) {
  return std::ranges::all_of(path, [](char c) { return c > ' ' && c < '\x7F'; });
}

std::string_view PathOf(const WebRequest& request) { return Before(request.path, "?#"); }

const std::string* TicketOf(const WebRequest& request) {
  const auto found =
      std::ranges::find(request.query, kTicketName, &std::pair<std::string, std::string>::first);
  return found == request.query.end() ? nullptr : &found->second;
}

bool IsVisitWithTicket(const WebRequest& request) {
  return request.method == WebMethod::Get && IsPage(request.path) && IsPlainPath(PathOf(request)) &&
         TicketOf(request);
}

WebResponse Refusal(const WebRequest& request) {
  const std::string_view path = PathOf(request);
  if (request.method == WebMethod::Get && IsPage(path) && path.ends_with(".htm")) {
    return {.status = kHttpForbidden,
            .content_type = "text/html",
            .body = std::string(kOpenFromExcelPage)};
  }
  return {.status = kHttpForbidden,
          .content_type = "application/json",
          .body = std::string(kOpenFromExcelJson)};
}

}  // namespace

PageAccess::PageAccess(Milliseconds ticket_lifetime)
    : key_(NewSecret()), ticket_lifetime_(ticket_lifetime) {}

void PageAccess::SetPort(uint16_t port) { port_ = port; }

std::string PageAccess::NewTicket() {
  std::string secret = NewSecret();
  const TickTime now = TickClock::now();
  const ExclusiveLock changing(lock_);
  std::erase_if(tickets_,
                [&](const Ticket& ticket) { return now - ticket.made > ticket_lifetime_; });
  // Tickets that no browser came with are of no use; the oldest go first.
  if (tickets_.size() == kMaxOpenTickets) tickets_.erase(tickets_.begin());
  tickets_.push_back({secret, now});
  return secret;
}

std::optional<WebResponse> PageAccess::Route(const WebRequest& request, const WebRouter& router) {
  if (IsVisitWithTicket(request) && TakeTicket(request)) return LetIn(request);
  if (CarriesKey(request)) return router(request);
  return Refusal(request);
}

std::string PageAccess::CookieName() const {
  return std::string(kCookiePrefix) + std::to_string(port_);
}

bool PageAccess::CarriesKey(const WebRequest& request) const {
  const std::string* const cookies = request.FindHeader("cookie");
  if (!cookies || port_ == 0) return false;
  const std::string name = CookieName();
  std::string_view rest = *cookies;
  while (!rest.empty()) {
    std::string_view cookie = TakeField(rest, ";");
    if (Trimmed(TakeField(cookie, "=")) == name && IsSecret(Trimmed(cookie), key_)) return true;
  }
  return false;
}

bool PageAccess::TakeTicket(const WebRequest& request) {
  const std::string& offered = *TicketOf(request);
  const TickTime now = TickClock::now();
  const ExclusiveLock changing(lock_);
  const auto found = std::ranges::find_if(tickets_, [&](const Ticket& ticket) {
    return IsSecret(offered, ticket.secret) && now - ticket.made <= ticket_lifetime_;
  });
  if (found == tickets_.end() || port_ == 0) return false;
  tickets_.erase(found);
  return true;
}

WebResponse PageAccess::LetIn(const WebRequest& request) const {
  return {.status = kHttpSeeOther,
          .headers = {
              "Location: " + std::string(PathOf(request)),
              "Set-Cookie: " + CookieName() + "=" + key_ + "; Path=/; HttpOnly; SameSite=Strict"}};
}

PageAccess& ThePageAccess() {
  static Immortal<PageAccess> access;
  return *access;
}

}  // namespace quorvanta
