#include "webui/http/web_connection.h"

#include "foundation/system/socket.h"
#include "foundation/text/string_printf.h"
#include "webui/http/request_origin.h"

namespace quorvanta {
namespace {

constexpr size_t kReceiveSize = 4096;

struct Abort {
  int code;
  const char* reason;
};

bool WebConnection_Send(SOCKET socket, const WebResponse& response, TickTime deadline) {
  // In one piece, or the body would wait for the peer to acknowledge the head.
  const std::string bytes = WebResponse_BuildHead(response) + response.body;
  return SendAll(socket, bytes, deadline) == bytes.size();
}

class WebConnection {
 public:
  WebConnection(SOCKET socket, const WebService& service) : socket_(socket), service_(service) {}

  // Waits for bytes, but not beyond the next limit. False when the peer is gone.
  bool Receive() {
    const TickTime next_limit = std::min(EndOfLife(), EndOfSilence());
    const SocketWait wait = WaitReadable(socket_, next_limit - TickClock::now());
    if (wait != SocketWait::Ready) return wait == SocketWait::TimedOut;

    std::string bytes;
    if (!ReceiveSome(socket_, bytes, kReceiveSize)) return false;
    reader_.Append(bytes);
    last_data_ = TickClock::now();
    return true;
  }

  // False when a response broke off, since the peer could not tell where the next one begins.
  bool AnswerCompleteRequests() {
    const TickTime send_deadline = start_ + service_.limits.blocked_send;
    while (const std::optional<WebRequest> request = reader_.Next()) {
      const std::optional<WebResponse> response = Route(*request);
      if (response && !WebConnection_Send(socket_, *response, send_deadline)) return false;
    }
    return true;
  }

  std::optional<Abort> BrokenLimit() const {
    const TickTime now = TickClock::now();
    if (now >= EndOfLife()) return Abort{1, " Exceeded maxTime"};
    if (now >= EndOfSilence() && reader_.IsIdle()) return Abort{2, " Exceeeed first byte timer"};
    if (now >= EndOfSilence()) return Abort{3, " Too long between bytes"};
    if (reader_.BufferedBytes() > service_.limits.request_bytes) {
      return Abort{4, " Headers too big"};
    }
    return std::nullopt;
  }

 private:
  std::optional<WebResponse> Route(const WebRequest& request) const {
    if (IsFromForeignPage(request, service_.port)) return WebResponse{.status = kHttpBadRequest};
    return service_.router(request);
  }

  TickTime EndOfLife() const { return start_ + service_.limits.lifetime; }

  TickTime EndOfSilence() const {
    const WebLimits& limits = service_.limits;
    return last_data_ + (reader_.IsIdle() ? limits.between_requests : limits.within_request);
  }

  const SOCKET socket_;
  const WebService& service_;
  const TickTime start_ = TickClock::now();
  TickTime last_data_ = start_;
  WebRequestReader reader_;
};

// Browsers leave connections idle all the time, so this goes to a debugger and to no log.
void TraceAbort(SOCKET socket, const Abort& abort) {
  sockaddr_storage storage{};
  auto* const address = reinterpret_cast<sockaddr*>(&storage);
  int size = sizeof storage;
  char peer[NI_MAXHOST] = "";
  if (getpeername(socket, address, &size) == 0) {
    getnameinfo(address, size, peer, sizeof peer, nullptr, 0, NI_NUMERICHOST);
  }
  OutputDebugStringA(StringPrintf("Abort (%d) for %s%s\n", abort.code, peer, abort.reason).c_str());
}

}  // namespace

void WebServer_ServeConnection(SOCKET socket, const WebService& service) {
  // A blocking socket would let a peer that does not read hold this thread for ever.
  if (!SetNonBlocking(socket)) return;
  WebConnection connection(socket, service);
  while (connection.Receive() && connection.AnswerCompleteRequests()) {
    if (const std::optional<Abort> abort = connection.BrokenLimit()) {
      return TraceAbort(socket, *abort);
    }
  }
}

}  // namespace quorvanta
