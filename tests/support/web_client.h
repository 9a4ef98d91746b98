#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/http_connection.h"
#include "foundation/text/json.h"

namespace quorvanta::test {

struct ListedError {
  int count = 0;
  std::vector<std::string> cells;  // "[Book1]Sheet1!R1C1"
};

// Talks to the local web server of the loaded add-in, as its pages do. Any thread may call it. Make
// it before the add-in is opened: it has the settings start the server on a free port. At its first
// request it has the add-in open the configuration page, as the menu does, and takes the key that
// the page's address is exchanged for.
//
//   WebClient web;
//   StandInExcel excel;
//   EXPECT_EQ(web.Statistic("callcount_pinboard"), 0);
class WebClient {
 public:
  WebClient();

  // Whether requests carry the key of the add-in's pages.
  enum class Proof { Key, None };

  // For a server that is running already. Leaves the settings alone.
  explicit WebClient(uint16_t port, Proof proof = Proof::Key);

  uint16_t Port() const { return port_; }

  // Follows an address that the add-in opened, as a browser does, and keeps the key that it gives.
  // False when it gives none.
  bool SignIn(const std::wstring& opened_address) const;

  // The header line that carries the key, with its end, for a request of one's own. Empty without
  // a key.
  std::string KeyLine() const;

  // `headers` are whole lines. A post is of JSON unless they say otherwise.
  HttpResponse Get(std::string_view target, const std::vector<std::wstring>& headers = {}) const;
  HttpResponse Post(std::string_view target, std::string_view body,
                    const std::vector<std::wstring>& headers = {}) const;

  // Posts a text to an address of "/setconfig", and gives the status.
  int SetConfig(std::string_view address, std::string_view value) const;

  // The "data" member of a JSON route. This and those below throw when the route gives none.
  JsonDocument Data(std::string_view target) const;

  // A counter of "/excelstats.json" by its path, "pinboards/sales.today/cache" for example. 0 when
  // it is not there.
  int64_t Statistic(std::string_view path) const;

  // Whether no request, handle or result block is left in the add-in.
  bool HasNothingInFlight() const;

  // The error list, by message.
  std::map<std::string, ListedError> Errors() const;

  // How often the message has been recorded.
  int ErrorCount(const std::string& message) const { return Errors()[message].count; }

 private:
  struct Key {
    SlimLock signing;  // Held across a sign-in, so that threads sign in once between them.
    SlimLock lock;     // Guards the cookie.
    std::optional<std::wstring> cookie;  // The whole header line.
  };

  HttpResponse Exchange(const HttpRequest& request) const;
  std::optional<std::wstring> KeyCookie() const;

  uint16_t port_;
  Proof proof_ = Proof::Key;
  std::shared_ptr<Key> key_ = std::make_shared<Key>();  // Copies share it.
};

}  // namespace quorvanta::test
