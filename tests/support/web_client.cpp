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

namespace quorvanta::test {
namespace {

// Below the ports that systems hand out by themselves, so that no connection takes the chosen one
// before the add-in does.
constexpr uint16_t kLowestPort = 10'000;
constexpr uint16_t kHighestPort = 30'000;

// A UDP socket of the same number, held until the process ends, claims the port against the other
// tests that are running without keeping the add-in from it.
uint16_t ClaimFreePort() {
  for (;;) {
    const auto port = static_cast<uint16_t>(RSRandomInRange(0, kLowestPort, kHighestPort));
    sockaddr_in address = LoopbackIpv4(port);
    const auto binds = [&](const SocketHandle& socket) {
      if (!socket) throw std::runtime_error("no socket");
      return bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    };
    SocketHandle claim = OpenSocket(AF_INET, SOCK_DGRAM);
    if (binds(claim) && binds(OpenSocket(AF_INET, SOCK_STREAM))) {
      std::ignore = claim.Release();
      return port;
    }
  }
}

}  // namespace

WebClient::WebClient() : port_(ClaimFreePort()) {
  WriteSettings(StringPrintf(R"({"webserverautostart":1,"webserverport":%d})", port_));
}

HttpResponse WebClient::Get(std::string_view target,
                            const std::vector<std::wstring>& headers) const {
  return Exchange({.target = WidenBytes(target), .headers = headers});
}

HttpResponse WebClient::Post(std::string_view target, std::string_view body,
                             const std::vector<std::wstring>& headers) const {
  return Exchange(
      {.verb = L"POST", .target = WidenBytes(target), .headers = headers, .body = body});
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
  data.CopyFrom(*member, data.GetAllocator());
  return data;
}

int64_t WebClient::Statistic(std::string_view path) const {
  const JsonDocument statistics = Data("/excelstats.json");
  const JsonValue* value = &statistics;
  while (value && !path.empty()) value = FindMember(*value, TakeField(path, "/"));
  return value ? value->GetInt64() : 0;
}

bool WebClient::HasNothingInFlight() const {
  const JsonDocument statistics = Data("/excelstats.json");
  return std::ranges::all_of(
      std::array{"activepinboardcount", "requesthandlecount", "oper12inuse", "mallocmemoryopen"},
      [&](const char* counter) { return Json_GetInt(statistics, counter, 0) == 0; });
}

std::map<std::string, ListedError> WebClient::Errors() const {
  const JsonDocument data = Data("/excelerrors.json");
  std::map<std::string, ListedError> errors;
  for (const JsonValue& entry : data["errors"].GetArray()) {
    ListedError& error = errors[Json_GetString(entry, "msg")];
    error.count = entry["cnt"].GetInt();
    if (const JsonValue* const cells = FindMember(entry, "cells"))
      Json_ValueToStrings(*cells, error.cells);
  }
  return errors;
}

HttpResponse WebClient::Exchange(const HttpRequest& request) const {
  HttpRequest with_headers = request;
  with_headers.want_raw_headers = true;
  return HttpConnection::Open({.user_agent = L"Tests", .use_system_proxy = false},
                              {.host = L"127.0.0.1", .port = port_})
      .value()
      .Exchange(with_headers);
}

}  // namespace quorvanta::test
