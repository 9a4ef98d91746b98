#include "webui/http/web_connection.h"

#include "foundation/system/socket.h"
#include "foundation/text/string_printf.h"
#include "webui/http/request_origin.h"

namespace quorvanta {
namespace {

constexpr size_t kReceiveSize = 4096;

}  // namespace

WebConnection::WebConnection(SocketHandle socket, std::string peer,
                             std::shared_ptr<const WebService> service)
    : socket_(std::move(socket)), peer_(std::move(peer)), service_(std::move(service)) {}

void WebConnection::WebServer_ServeConnection() {
  while (Receive() && AnswerCompleteRequests()) {
    if (const std::optional<Abort> abort = BrokenLimit()) {
      // Browsers leave connections idle all the time, so this is for a debugger and no log.
      OutputDebugStringA(
          StringPrintf("Abort (%d) for %s%s\n", abort->code, peer_.c_str(), abort->reason).c_str());
      return;
    }
  }
}

bool WebConnection::Receive() {
  const TickTime next_limit = std::min(EndOfLife(), EndOfSilence());
  const SocketWait wait = WaitReadable(socket_.Get(), next_limit - TickClock::now());
  if (wait != SocketWait::Ready) return wait == SocketWait::TimedOut;

  std::string bytes;
  if (!ReceiveSome(socket_.Get(), bytes, kReceiveSize)) return false;
  reader_.Append(bytes);
  last_data_ = TickClock::now();
  return true;
}

bool WebConnection::AnswerCompleteRequests() {
  while (const std::optional<WebRequest> request = reader_.Next()) {
    const std::optional<WebResponse> response = Route(*request);
    // After a response that broke off, the peer could not tell where the next one begins.
    if (response && !WebConnection_Send(*response)) return false;
  }
  return true;
}

std::optional<WebResponse> WebConnection::Route(const WebRequest& request) const {
  if (IsFromForeignPage(request, service_->port)) return WebResponse{.status = kHttpBadRequest};
  return service_->router(request);
}

bool WebConnection::WebConnection_Send(const WebResponse& response) {
  // In one piece, or the body would wait for the peer to acknowledge the head.
  const std::string bytes = WebResponse_BuildHead(response) + response.body;
  return SendAll(socket_.Get(), bytes, start_ + service_->limits.blocked_send) == bytes.size();
}

TickTime WebConnection::EndOfLife() const { return start_ + service_->limits.lifetime; }

TickTime WebConnection::EndOfSilence() const {
  const WebLimits& limits = service_->limits;
  return last_data_ + (reader_.IsIdle() ? limits.between_requests : limits.within_request);
}

std::optional<WebConnection::Abort> WebConnection::BrokenLimit() const {
  const TickTime now = TickClock::now();
  if (now >= EndOfLife()) return Abort{1, " Exceeded maxTime"};
  if (now >= EndOfSilence() && reader_.IsIdle()) return Abort{2, " Exceeeed first byte timer"};
  if (now >= EndOfSilence()) return Abort{3, " Too long between bytes"};
  if (reader_.BufferedBytes() > service_->limits.request_bytes) return Abort{4, " Headers too big"};
  return std::nullopt;
}

}  // namespace quorvanta
