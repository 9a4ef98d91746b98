#include "webui/routes/page_access.h"

#include <algorithm>
#include <array>

#include "foundation/system/immortal.h"
#include "foundation/system/secret.h"
#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

constexpr std::string_view kPagePrefix = "/rr/";
constexpr std::string_view kTicketName = "ticket";
constexpr std::string_view kCookiePrefix = "QuorvantaKey";
constexpr std::string_view kDialogCookiePrefix = "QuorvantaDialogKey";

// Only the dialogs use these: they read and write cells.
constexpr std::string_view kDialogRoutes[] = {"/pinboardwizard.json", "/uploadwizard.json",
                                              "/setpinboardwizard", "/excelcall"};

// What a browser says of the page that asked, when it says it: nothing when the user typed the
// address or a program opened it, and this server when its own page did.
constexpr std::string_view kSitesOfOurOwn[] = {"same-origin", "none"};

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

bool IsDialogRoute(const WebRequest& request) {
  const std::string_view path = Before(request.path, "?#&");
  return std::ranges::any_of(kDialogRoutes,
                             [&](std::string_view route) { return EqualsNoCase(path, route); });
}

// A page of another port of localhost is of the same site, and is sent the cookies of this one.
bool IsFromAnotherSite(const WebRequest& request) {
  const std::string* const site = request.FindHeader("sec-fetch-site");
  return site && std::ranges::none_of(kSitesOfOurOwn, [&](std::string_view own) {
           return EqualsNoCase(Trimmed(*site), own);
         });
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
    : key_(NewSecret()), dialog_key_(NewSecret()), ticket_lifetime_(ticket_lifetime) {}

void PageAccess::SetPort(uint16_t port) { port_ = port; }

std::string PageAccess::NewTicket(PageKey key) {
  std::string secret = NewSecret();
  const TickTime now = TickClock::now();
  const ExclusiveLock changing(lock_);
  std::erase_if(tickets_,
                [&](const Ticket& ticket) { return now - ticket.made > ticket_lifetime_; });
  // Tickets that no browser came with are of no use; the oldest go first.
  if (tickets_.size() == kMaxOpenTickets) tickets_.erase(tickets_.begin());
  tickets_.push_back({secret, now, key});
  return secret;
}

std::optional<WebResponse> PageAccess::Refuse(const WebRequest& head) const {
  if (IsFromAnotherSite(head)) return Refusal(head);
  if (IsVisitWithTicket(head) && HoldsTicket(head)) return std::nullopt;
  return RefuseByKey(head);
}

std::optional<WebResponse> PageAccess::Route(const WebRequest& request, const WebRouter& router) {
  if (IsFromAnotherSite(request)) return Refusal(request);
  if (IsVisitWithTicket(request)) {
    if (const std::optional<PageKey> key = TakeTicket(request)) return LetIn(request, *key);
  }
  if (std::optional<WebResponse> refusal = RefuseByKey(request)) return refusal;
  return router(request);
}

std::string PageAccess::CookieName(PageKey key) const {
  const std::string_view prefix = key == PageKey::Dialog ? kDialogCookiePrefix : kCookiePrefix;
  return std::string(prefix) + std::to_string(port_);
}

const std::string& PageAccess::Secret(PageKey key) const {
  return key == PageKey::Dialog ? dialog_key_ : key_;
}

bool PageAccess::IsKey(std::string_view name, std::string_view value) const {
  return std::ranges::any_of(std::array{PageKey::Browser, PageKey::Dialog}, [&](PageKey key) {
    return port_ != 0 && name == CookieName(key) && IsSecret(value, Secret(key));
  });
}

bool PageAccess::CarriesKey(const WebRequest& request, PageKey key) const {
  const std::string* const cookies = request.FindHeader("cookie");
  if (!cookies || port_ == 0) return false;
  const std::string name = CookieName(key);
  std::string_view rest = *cookies;
  while (!rest.empty()) {
    std::string_view cookie = TakeField(rest, ";");
    if (Trimmed(TakeField(cookie, "=")) == name && IsSecret(Trimmed(cookie), Secret(key))) {
      return true;
    }
  }
  return false;
}

// The wizards' routes take the dialogs' key alone; the pages and the other routes take either.
std::optional<WebResponse> PageAccess::RefuseByKey(const WebRequest& request) const {
  if (CarriesKey(request, PageKey::Dialog)) return std::nullopt;
  if (!IsDialogRoute(request) && CarriesKey(request, PageKey::Browser)) return std::nullopt;
  return Refusal(request);
}

const PageAccess::Ticket* PageAccess::FindTicket(const WebRequest& request) const {
  const std::string& offered = *TicketOf(request);
  const TickTime now = TickClock::now();
  const auto found = std::ranges::find_if(tickets_, [&](const Ticket& ticket) {
    return IsSecret(offered, ticket.secret) && now - ticket.made <= ticket_lifetime_;
  });
  return found == tickets_.end() || port_ == 0 ? nullptr : &*found;
}

bool PageAccess::HoldsTicket(const WebRequest& request) const {
  const ExclusiveLock reading(lock_);
  return FindTicket(request) != nullptr;
}

std::optional<PageKey> PageAccess::TakeTicket(const WebRequest& request) {
  const ExclusiveLock changing(lock_);
  const Ticket* const found = FindTicket(request);
  if (!found) return std::nullopt;
  const PageKey key = found->key;
  tickets_.erase(tickets_.begin() + (found - tickets_.data()));
  return key;
}

WebResponse PageAccess::LetIn(const WebRequest& request, PageKey key) const {
  return {.status = kHttpSeeOther,
          .headers = {"Location: " + std::string(PathOf(request)),
                      "Set-Cookie: " + CookieName(key) + "=" + Secret(key) +
                          "; Path=/; HttpOnly; SameSite=Strict"}};
}

PageAccess& ThePageAccess() {
  static Immortal<PageAccess> access;
  return *access;
}

}  // namespace quorvanta
