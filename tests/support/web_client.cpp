/*
 * Drives the web server of the add-in from a test over loopback HTTP. `Get` and `Post` meet in
 * `Exchange`, which asks `KeyCookie` for the cookie line, and that signs in first when none is
 * held yet. The cookie and its two locks sit in a block that copies of a client share. `Data`
 * turns a route's reply into JSON, and the counters and the error list are read through it.
 */
#include "tests/support/web_client.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "addin/config/json_readers.h"
#include "foundation/system/random.h"
#include "foundation/system/socket.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"
#include "tests/support/config_files.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_shell.h"
#include "tests/support/test_folders.h"

namespace quorvanta::test {
namespace {

// Below the ports that systems hand out by themselves, so that no connection takes the chosen one
// before the add-in does.
constexpr uint16_t kLowestPort = 10'000;
constexpr uint16_t kHighestPort = 30'000;

// A UDP socket of the same number, held until the process ends, claims the port against the other
// tests that are running without keeping the add-in from it.
uint16_t ClaimFreePort() {
  // Draws random numbers until one can be bound on the IPv4 loopback address for UDP and for TCP
  // alike.
  for (;;) {
    const auto port = static_cast<uint16_t>(RSRandomInRange(0, kLowestPort, kHighestPort));
    sockaddr_in address = LoopbackIpv4(port);
    const auto binds = [&](const SocketHandle& socket) {
      if (!socket) throw std::runtime_error("no socket");
      return bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    };
    SocketHandle claim = OpenSocket(AF_INET, SOCK_DGRAM);
    // The TCP socket is a temporary, closed again once the condition has been evaluated, so its
    // number is free for the add-in. Only the UDP claim outlives the check.
    if (binds(claim) && binds(OpenSocket(AF_INET, SOCK_STREAM))) {
      std::ignore = claim.Release();
      return port;
    }
  }
}

bool AddinIsLoaded() { return GetModuleHandleW(BuiltXllPath().c_str()) != nullptr; }

// The 13 is the length of "Content-Type:". A line with nothing after the colon does not count, so
// `Post` would still add its own.
bool NamesContentType(const std::wstring& header) {
  return header.size() > 13 && _wcsnicmp(header.c_str(), L"Content-Type:", 13) == 0;
}

}  // namespace

WebClient::WebClient() : port_(ClaimFreePort()) {
  WriteSettings(StringPrintf(R"({"webserverautostart":1,"webserverport":%d})", port_));
}

WebClient::WebClient(uint16_t port, Proof proof) : port_(port), proof_(proof) {}

bool WebClient::SignIn(const std::wstring& opened_address) const {
  const std::string address = WideToUtf8(opened_address);
  // Whatever comes before "/rr/" is dropped: the request goes to `port_`, not to the port that the
  // address names.
  const size_t path = address.find("/rr/");
  if (path == std::string::npos) return false;
  RawClient client(port_);
  client.Send("GET " + address.substr(path) +
              " HTTP/1.1\r\nHost: localhost:" + std::to_string(port_) + "\r\n\r\n");
  const std::string answer = client.Finish();
  // Skips the status line. The loop then ends at the blank line, which is a lone "\r" once cut at
  // "\n", so text in the body cannot pass for a header.
  std::string_view cookie = After(answer, "\n");
  for (std::string_view line; !(line = TakeField(cookie, "\n")).empty() && line != "\r";) {
    if (!StartsWithNoCase(line, "Set-Cookie: ")) continue;
    // `KeyCookie` calls this while it holds `signing`, so only `lock` may be taken here.
    const ExclusiveLock changing(key_->lock);
    // "Set-Cookie: " has 12 characters, and attributes start at the first semicolon: "Set-Cookie:
    // a=b; Path=/" is kept as "Cookie: a=b".
    key_->cookie = L"Cookie: " + Utf8ToWide(Before(line.substr(12), ";"));
    return true;
  }
  return false;
}

std::string WebClient::KeyLine() const {
  const std::optional<std::wstring> cookie = KeyCookie();
  return cookie ? WideToUtf8(*cookie) + "\r\n" : "";
}

HttpResponse WebClient::Get(std::string_view target,
                            const std::vector<std::wstring>& headers) const {
  return Exchange({.target = WidenBytes(target), .headers = headers});
}

HttpResponse WebClient::Post(std::string_view target, std::string_view body,
                             const std::vector<std::wstring>& headers) const {
  std::vector<std::wstring> lines = headers;
  // Compared without regard to case, so a caller's "content-type: text/plain" replaces the JSON
  // default and does not go out next to it.
  if (std::ranges::none_of(lines, NamesContentType)) {
    lines.emplace_back(L"Content-Type: application/json");
  }
  return Exchange({.verb = L"POST", .target = WidenBytes(target), .headers = lines, .body = body});
}

int WebClient::SetConfig(std::string_view address, std::string_view value) const {
  JsonWriter json;
  json.StartObject();
  json.Member("addr", address);
  json.Member("value", value);
  json.EndObject();
  return Post("/setconfig", json.Text()).status;
}

JsonDocument WebClient::Data(std::string_view target) const {
  const HttpResponse response = Get(target);
  JsonDocument reply, data;
  const JsonValue* const member =
      ParseJson(response.body, reply) ? FindMember(reply, "data") : nullptr;
  if (!member) {
    throw std::runtime_error(
        StringPrintf("no data from %s: status %d", std::string(target).c_str(), response.status));
  }
  // `member` points into `reply`, which ends with this function, so the value is copied into
  // memory that `data` owns.
  data.CopyFrom(*member, data.GetAllocator());
  return data;
}

int64_t WebClient::Statistic(std::string_view path) const {
  const JsonDocument statistics = Data("/excelstats.json");
  // Goes down one member per slash: "pinboards/sales.today/cache" takes three steps, and the dot
  // stays part of a name. A missing step leaves null, which ends the loop and gives 0.
  const JsonValue* value = &statistics;
  while (value && !path.empty()) value = FindMember(*value, TakeField(path, "/"));
  return value ? value->GetInt64() : 0;
}

bool WebClient::HasNothingInFlight() const {
  const JsonDocument statistics = Data("/excelstats.json");
  // A counter that the reply lacks reads as 0 and so passes as idle.
  return std::ranges::all_of(
      std::array{"activepinboardcount", "requesthandlecount", "oper12inuse", "mallocmemoryopen"},
      [&](const char* counter) { return Json_GetInt(statistics, counter, 0) == 0; });
}

std::map<std::string, ListedError> WebClient::Errors() const {
  const JsonDocument data = Data("/excelerrors.json");
  std::map<std::string, ListedError> errors;
  for (const JsonValue& entry : data["errors"].GetArray()) {
    // Entries with the same message fall together here, and the count of the later one stands.
    ListedError& error = errors[Json_GetString(entry, "msg")];
    error.count = entry["cnt"].GetInt();
    if (const JsonValue* const cells = FindMember(entry, "cells"))
      Json_ValueToStrings(*cells, error.cells);
  }
  return errors;
}

std::optional<std::wstring> WebClient::KeyCookie() const {
  if (proof_ == Proof::None) return std::nullopt;
  // Held until the return, so a thread that arrives during a sign-in waits, and then finds the
  // cookie set.
  const ExclusiveLock signing(key_->signing);
  bool signed_in;
  {
    // This lock has to be gone before `SignIn` runs, since that takes the same lock exclusively to
    // store the cookie.
    const SharedLock reading(key_->lock);
    signed_in = key_->cookie.has_value();
  }
  // Without the add-in in this process there is no menu to open, and requests go out without a
  // key. A sign-in that fails leaves the cookie empty, so the next request tries again.
  if (!signed_in && AddinIsLoaded()) SignIn(OpenFromMenu("ExcelCalls_SetupServer"));
  const SharedLock reading(key_->lock);
  return key_->cookie;
}

HttpResponse WebClient::Exchange(const HttpRequest& request) const {
  HttpRequest with_headers = request;
  with_headers.want_raw_headers = true;
  if (const std::optional<std::wstring> cookie = KeyCookie()) {
    with_headers.headers.push_back(*cookie);
  }
  // Tests move the add-in's clock on between exchanges, and a connection that the system kept for
  // the next would then be as old as the clock has moved, and past its time.
  with_headers.headers.emplace_back(L"Connection: close");
  return HttpConnection::Open({.user_agent = L"Tests", .use_system_proxy = false},
                              {.host = L"127.0.0.1", .port = port_})
      .value()
      .Exchange(with_headers);
}

}  // namespace quorvanta::test
