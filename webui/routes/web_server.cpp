/*
 * Starts the local web server once per process and makes the addresses at which its pages open.
 * The listener's callbacks hand each request to ThePageAccess, which passes those it admits to
 * RouteRequest.
 */
#include "webui/routes/web_server.h"

#include <utility>

#include "addin/config/addin_context.h"
#include "foundation/text/code_page.h"
#include "protocol/diagnostics/flow_error.h"
#include "webui/http/web_listener.h"
#include "webui/routes/page_access.h"
#include "webui/routes/router.h"

namespace quorvanta {
namespace {

constexpr uint32_t kStartFailedFlow = 0x41A285CB;

int Start() {
  const int32_t wanted = TheAddinContext().web_server_port;
  // Without this test the cast would wrap: 70000 would become port 4464.
  if (!std::in_range<uint16_t>(wanted)) {
    RSFlow_Error(kStartFailedFlow, WSAEINVAL, FlowErrorType::Socket);
    return kWebServerFailed;
  }
  const std::optional<uint16_t> port = StartWebListener(
      static_cast<uint16_t>(wanted),
      [](const WebRequest& head) { return ThePageAccess().Refuse(head); },
      [](const WebRequest& request) { return ThePageAccess().Route(request, RouteRequest); }, {},
      [](std::string_view name, std::string_view value) {
        return ThePageAccess().IsKey(name, value);
      });
  if (!port) {
    RSFlow_ErrorWsa(kStartFailedFlow);
    return kWebServerFailed;
  }
  // Requests that arrive before this call are refused, as the page access knows no port yet.
  ThePageAccess().SetPort(*port);
  return *port;
}

}  // namespace

int WebServer_EnsureStarted() {
  // The first caller runs Start while others wait for it; its result, even a failure, is kept.
  static const int port = Start();
  return port;
}

std::optional<std::wstring> WebServer_OpeningAddress(std::wstring_view page, PageKey key) {
  // The server comes first, since a ticket is of use only with a port to visit.
  const int port = WebServer_EnsureStarted();
  if (port == kWebServerFailed) return std::nullopt;
  return L"http://localhost:" + std::to_wstring(port) + L"/rr/" + std::wstring(page) + L"?ticket=" +
         WidenBytes(ThePageAccess().NewTicket(key));
}

}  // namespace quorvanta
