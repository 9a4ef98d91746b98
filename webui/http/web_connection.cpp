#include "webui/http/web_connection.h"

#include "foundation/system/socket.h"
#include "foundation/text/ascii.h"
#include "foundation/text/string_printf.h"
#include "webui/http/request_origin.h"

namespace quorvanta {
namespace {

constexpr size_t kReceiveSize = 4096;

struct Abort {
  int code;
  const char* reason;
};

// "Connection: close", which ends the connection once the response has gone.
bool AsksForTheEnd(const WebRequest& request) {
  const std::string* const options = request.FindHeader("connection");
  if (!options) return false;
  std::string_view rest = *options;
  while (!rest.empty()) {
    if (EqualsNoCase(Trimmed(TakeField(rest, ",")), "close")) return true;
  }
  return false;
}

bool WebConnection_Send(SOCKET socket, const WebResponse& response, TickTime deadline) {
  // In one piece, or the body would wait for the peer to acknowledge the head.
  const std::string bytes = WebResponse_BuildHead(response) + response.body;
  return SendAll(socket, bytes, deadline) == bytes.size();
}

class WebConnection {
 public:
  WebConnection(SOCKET socket, const WebService& service, ConnectionSeats::Seat& seat)
      : socket_(socket),
        service_(service),
        seat_(seat),
        reader_(service.limits.head, service.cookies) {
    seat_.Waiting(idle_since_);
  }

  // Waits for bytes, but not beyond the next limit. False when the peer is gone.
  bool Receive() {
    const SocketWait wait = seat_.WaitForPeer(NextLimit() - TickClock::now());
    if (wait != SocketWait::Ready) return wait == SocketWait::TimedOut;

    // Bytes taken off the socket and not yet looked at are a request that has begun: were the seat
    // taken away meanwhile to make room, the peer would lose its answer.
    seat_.Busy();
    std::string bytes;
    if (!ReceiveSome(socket_, bytes, kReceiveSize)) return false;
    last_data_ = TickClock::now();
    if (reader_.IsIdle() && !bytes.empty()) head_began_ = last_data_;
    reader_.Append(bytes);
    return true;
  }

  // False when the connection is to end: a request was refused or asked for the end, a response
  // broke off, since the peer could not tell where the next one begins, or the connection's time
  // is over, which a request that waited behind others does not lengthen.
  bool AnswerCompleteRequests() {
    while (const WebRequest* head = reader_.Head()) {
      if (TickClock::now() >= EndOfLife()) return false;
      seat_.Busy();
      if (!admitted_) {
        if (const std::optional<WebResponse> refusal = RefusalOf(*head)) return Refuse(*refusal);
        admitted_ = true;
      }
      const std::optional<WebRequest> request = reader_.Next();
      if (!request) return true;
      admitted_ = false;
      ++answered_;
      const bool last = AsksForTheEnd(*request);
      std::optional<WebResponse> response = service_.router(*request);
      if (response && last) response->headers.emplace_back("Connection: close");
      // Each response may take as long to send, however old the connection is.
      const TickTime send_deadline = TickClock::now() + service_.limits.blocked_send;
      if (response && !WebConnection_Send(socket_, *response, send_deadline)) return false;
      if (last) return End(TickClock::now() + service_.limits.after_refusal);
      head_began_ = TickClock::now();
    }
    if (reader_.HeadIsTooLarge()) return Refuse({.status = kHttpHeadTooLarge});
    if (reader_.IsIdle()) idle_since_ = last_data_;
    // A head that has not come whole waits for its peer as an idle connection does.
    if (reader_.IsIdle() || reader_.IsInHead()) seat_.Waiting(idle_since_);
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
    if (now >= EndOfHead()) return Abort{5, " Head took too long"};
    return std::nullopt;
  }

 private:
  std::optional<WebResponse> RefusalOf(const WebRequest& head) const {
    if (IsFromForeignPage(head, service_.port)) return WebResponse{.status = kHttpBadRequest};
    return service_.gate ? service_.gate(head) : std::nullopt;
  }

  // Answers before the body is read, and takes in no more than a little of it, so that a peer that
  // is still sending sees the refusal and not a reset.
  bool Refuse(WebResponse refusal) {
    refusal.headers.emplace_back("Connection: close");
    const TickTime deadline = TickClock::now() + service_.limits.after_refusal;
    if (!WebConnection_Send(socket_, refusal, deadline)) return false;
    return End(deadline);
  }

  // Ends the connection after what has been sent. A socket closed with bytes unread would reset,
  // and the peer lose what it has not read yet; so a little more is taken in, until `deadline`.
  bool End(TickTime deadline) {
    shutdown(socket_, SD_SEND);
    std::string dropped;
    while (dropped.size() < service_.limits.after_refusal_bytes &&
           WaitReadable(socket_, deadline - TickClock::now()) == SocketWait::Ready &&
           ReceiveSome(socket_, dropped, kReceiveSize)) {
    }
    return false;
  }

  TickTime NextLimit() const { return std::min({EndOfLife(), EndOfSilence(), EndOfHead()}); }

  TickTime EndOfLife() const { return start_ + service_.limits.lifetime; }

  TickTime EndOfSilence() const {
    const WebLimits& limits = service_.limits;
    if (!reader_.IsIdle()) return last_data_ + limits.within_request;
    if (answered_ == 0) return start_ + limits.first_byte;
    return last_data_ + limits.between_requests;
  }

  TickTime EndOfHead() const {
    return reader_.IsInHead() ? head_began_ + service_.limits.whole_head : TickTime::max();
  }

  const SOCKET socket_;
  const WebService& service_;
  ConnectionSeats::Seat& seat_;
  const TickTime start_ = TickClock::now();
  TickTime last_data_ = start_;
  TickTime idle_since_ = start_;  // Since the last request was answered, or the connection began.
  TickTime head_began_ = start_;
  int answered_ = 0;
  bool admitted_ = false;  // The gate let in the head that waits for its body.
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

void WebServer_ServeConnection(SOCKET socket, const WebService& service,
                               ConnectionSeats::Seat& seat) {
  // A blocking socket would let a peer that does not read hold this thread for ever.
  if (!SetNonBlocking(socket)) return;
  WebConnection connection(socket, service, seat);
  while (connection.Receive() && connection.AnswerCompleteRequests()) {
    if (const std::optional<Abort> abort = connection.BrokenLimit()) {
      return TraceAbort(socket, *abort);
    }
  }
}

}  // namespace quorvanta
