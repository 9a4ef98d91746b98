#include "webui/routes/web_server.h"

#include <utility>

#include "addin/config/addin_context.h"
#include "protocol/diagnostics/flow_error.h"
#include "webui/http/web_listener.h"
#include "webui/routes/router.h"

namespace quorvanta {
namespace {

constexpr uint32_t kStartFailedFlow = 0x41A285CB;

int Start() {
  const int32_t wanted = TheAddinContext().web_server_port;
  if (!std::in_range<uint16_t>(wanted)) {
    RSFlow_Error(kStartFailedFlow, WSAEINVAL, FlowErrorType::Socket);
    return kWebServerFailed;
  }
  const std::optional<uint16_t> port =
      StartWebListener(static_cast<uint16_t>(wanted), RouteRequest);
  if (!port) RSFlow_ErrorWsa(kStartFailedFlow);
  return port ? *port : kWebServerFailed;
}

}  // namespace

int WebServer_EnsureStarted() {
  static const int port = Start();
  return port;
}

}  // namespace quorvanta
