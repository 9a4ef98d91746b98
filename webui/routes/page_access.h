// Who may use the local pages: the browser and the dialogs that the add-in itself sent there, and
// nobody else. Loopback is shared by every program and every Windows user of the computer, and any
// web site can aim the user's browser at it, so each request has to prove where it comes from.
//
// The add-in opens a page at an address with a ticket, which lets in one visit soon after. That
// visit is answered with the key of this process, as a cookie that scripts cannot read and that no
// request from another site carries, and is sent on to the page without the ticket, so that no
// history keeps a ticket that works. The page, and all that it asks for, then carry the key.
//
// The dialogs' tickets earn a key of their own, which alone opens the routes of the wizards. The
// dialogs keep their cookies apart from the browser's, so a browser's key that has leaked reads no
// cell and writes no formula.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/clock.h"
#include "webui/http/web_response.h"

namespace quorvanta {

// Who a ticket is for, and so which key it earns.
enum class PageKey { Browser, Dialog };

// Any thread may call it.
class PageAccess {
 public:
  static constexpr Milliseconds kTicketLifetime{300'000};  // A browser may be slow to start.
  static constexpr size_t kMaxOpenTickets = 16;

  explicit PageAccess(Milliseconds ticket_lifetime = kTicketLifetime);

  // Once the server listens there. Until then, nothing is let in.
  void SetPort(uint16_t port);

  // A ticket for the next page that the add-in opens, to go into the address as "ticket=".
  std::string NewTicket(PageKey key = PageKey::Browser);

  // The refusal of a request whose body has not come yet, or nothing when it may come. It neither
  // takes a ticket nor routes.
  std::optional<WebResponse> Refuse(const WebRequest& head) const;

  // True for a cookie that holds one of the keys under its name: the one kind of cookie that is
  // looked at.
  bool IsKey(std::string_view name, std::string_view value) const;

  // Hands a request that carries the key to `router`, answers a visit with a ticket, or refuses.
  std::optional<WebResponse> Route(const WebRequest& request, const WebRouter& router);

 private:
  struct Ticket {
    std::string secret;
    TickTime made;
    PageKey key;
  };

  // Browsers keep cookies for a host, whatever its port, so each server's key has its own name.
  std::string CookieName(PageKey key) const;
  const std::string& Secret(PageKey key) const;
  bool CarriesKey(const WebRequest& request, PageKey key) const;
  std::optional<WebResponse> RefuseByKey(const WebRequest& request) const;
  const Ticket* FindTicket(const WebRequest& request) const;  // Under the lock.
  bool HoldsTicket(const WebRequest& request) const;
  std::optional<PageKey> TakeTicket(const WebRequest& request);
  WebResponse LetIn(const WebRequest& request, PageKey key) const;

  const std::string key_;
  const std::string dialog_key_;
  const Milliseconds ticket_lifetime_;
  std::atomic<uint16_t> port_ = 0;

  mutable SlimLock lock_;  // Guards the tickets.
  std::vector<Ticket> tickets_;
};

// The one of the process, which the web server routes through.
PageAccess& ThePageAccess();

}  // namespace quorvanta
