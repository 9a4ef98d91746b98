#include "webui/http/web_listener.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <vector>

#include "foundation/sync/thread.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/system/socket.h"
#include "foundation/system/socket_owner.h"
#include "protocol/diagnostics/flow_error.h"

namespace quorvanta {
namespace {

constexpr uint32_t kAcceptFailedFlow = 0x41A285CA;
constexpr uint32_t kStrangerFlow = 0x41A285CC;
constexpr Milliseconds kStrangerReportPause{60'000};  // A stranger may knock again and again.
constexpr Milliseconds kPauseAfterFailedAccept{100};
constexpr int kPortAttempts = 10;

// A socket for each address, because a dual-stack one can listen on only one of them.
struct WebListener {
  SocketHandle ipv4;
  SocketHandle ipv6;  // Empty on a computer without IPv6.
  uint16_t port = 0;
};

template <typename Address>
SocketHandle ListenOn(int family, const Address& address) {
  SocketHandle socket = OpenSocket(family, SOCK_STREAM);
  // Without exclusive use, another program could bind the port too and be sent the passwords.
  const bool listening =
      socket && SetSocketOption(socket.Get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, BOOL{TRUE}) &&
      bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      listen(socket.Get(), SOMAXCONN) == 0;
  if (!listening) socket.Reset();
  return socket;
}

bool PortWasTaken() { return WSAGetLastError() == WSAEADDRINUSE || WSAGetLastError() == WSAEACCES; }

std::optional<WebListener> ListenOnBothAddresses(uint16_t port) {
  sockaddr_in ipv4 = LoopbackIpv4(port);
  WebListener listener{.ipv4 = ListenOn(AF_INET, ipv4)};
  int size = sizeof ipv4;
  if (!listener.ipv4 ||
      getsockname(listener.ipv4.Get(), reinterpret_cast<sockaddr*>(&ipv4), &size) != 0) {
    return std::nullopt;
  }
  listener.port = ntohs(ipv4.sin_port);

  listener.ipv6 = ListenOn(AF_INET6, LoopbackIpv6(listener.port));
  // Browsers try IPv6 first for "localhost", so they would reach whoever holds the port there.
  if (!listener.ipv6 && PortWasTaken()) return std::nullopt;
  return listener;
}

// A port that the system chose as free for IPv4 may be taken for IPv6.
std::optional<WebListener> Listen(uint16_t port) {
  for (int attempt = 1;; ++attempt) {
    std::optional<WebListener> listener = ListenOnBothAddresses(port);
    if (listener || port != 0 || !PortWasTaken() || attempt == kPortAttempts) return listener;
  }
}

using SharedService = std::shared_ptr<const WebService>;

constexpr size_t kMostAcceptedAtOnce = 1024;

// The seat is let go before the socket closes, so that nobody shuts down a socket that another
// connection has been given since.
struct SeatedConnection {
  SeatedConnection(SocketHandle accepted, ConnectionSeats& seats)
      : socket(std::move(accepted)), seat(seats, socket.Get()) {}

  SocketHandle socket;
  ConnectionSeats::Seat seat;
};

void ReportStranger(PeerOwner owner) {
  static std::atomic<TickTime::rep> last_report = 0;  // Never.
  const TickTime::rep now = TickClock::now().time_since_epoch().count();
  TickTime::rep last = last_report;
  const bool reported_lately = last != 0 && now - last < kStrangerReportPause.count();
  if (reported_lately || !last_report.compare_exchange_strong(last, now)) return;
  RSFlow_Error(kStrangerFlow, static_cast<int32_t>(owner), FlowErrorType::AnyCode,
               "Closed a local connection of another user's program");
}

void WebServer_ConnectionThreadProc(SeatedConnection& connection, const WebService& service) {
  WebServer_ServeConnection(connection.socket.Get(), service, connection.seat);
}

// The connection that is ready, and any others that wait in the backlog behind it. A failed accept
// is reported.
std::vector<SocketHandle> AcceptWaiting(SOCKET listening) {
  std::vector<SocketHandle> accepted;
  while (accepted.size() < kMostAcceptedAtOnce &&
         (accepted.empty() || WaitReadable(listening, Milliseconds(0)) == SocketWait::Ready)) {
    SocketHandle socket{accept(listening, nullptr, nullptr)};
    if (!socket) {
      RSFlow_ErrorWsa(kAcceptFailedFlow);
      break;
    }
    SetHandleInformation(reinterpret_cast<HANDLE>(socket.Get()), HANDLE_FLAG_INHERIT, 0);
    accepted.push_back(std::move(socket));
  }
  return accepted;
}

std::vector<SOCKET> Raw(const std::vector<SocketHandle>& sockets) {
  std::vector<SOCKET> raw;
  for (const SocketHandle& socket : sockets) raw.push_back(socket.Get());
  return raw;
}

// Only the programs of the user who runs Excel are served. Wine names no owner of any loopback
// connection, so there the key of the pages has to be enough; on Windows no owner is a refusal.
bool MayServe(PeerOwner owner) {
  return owner == PeerOwner::ThisUser || (owner == PeerOwner::Unnamed && RunsUnderWine());
}

// Wine reads its table by looking through every process's handles, which takes seconds while the
// computer holds thousands of connections, only to name no owner; so there it is not read.
std::vector<PeerOwner> OwnersOf(const std::vector<SocketHandle>& accepted) {
  if (RunsUnderWine()) return std::vector<PeerOwner>(accepted.size(), PeerOwner::Unnamed);
  return FindPeerOwners(Raw(accepted));
}

// Those that have spoken first: a browser sends its request as soon as it has connected. Of the
// silent ones, those beyond the number of seats are closed: each would be seated only to be closed
// for a later one, which has been silent for less time. So a flood costs no thread for them, and
// the user's page does not wait while they take seats.
void PutSpokenFirst(std::vector<SocketHandle>& accepted, size_t seats) {
  const std::vector<bool> spoken = ReadableNow(Raw(accepted));
  std::vector<SocketHandle> silent;
  for (size_t i = 0, kept = 0; i < accepted.size(); ++i) {
    (spoken[i] ? accepted[kept++] : silent.emplace_back()) = std::move(accepted[i]);
  }
  accepted.resize(accepted.size() - silent.size());
  const size_t surplus = silent.size() > seats ? silent.size() - seats : 0;
  std::move(silent.begin() + static_cast<ptrdiff_t>(surplus), silent.end(),
            std::back_inserter(accepted));
}

// Connections that come together are checked against one reading of the system's table, before a
// byte of theirs is read; a stranger's is closed at once, and never takes a seat or a thread. Each
// served one is seated here, so that while every seat is busy the rest wait in the backlog.
void Serve(std::vector<SocketHandle> accepted, const SharedService& service) {
  PutSpokenFirst(accepted, service->limits.seats);
  const std::vector<PeerOwner> owners = OwnersOf(accepted);
  for (size_t i = 0; i < accepted.size(); ++i) {
    if (!MayServe(owners[i])) {
      accepted[i].Reset();
      ReportStranger(owners[i]);
      continue;
    }
    RunGuarded([&] {
      auto connection = std::make_shared<SeatedConnection>(std::move(accepted[i]), *service->seats);
      // Without a thread, the connection is closed.
      (void)StartThread(
          [connection, service] { WebServer_ConnectionThreadProc(*connection, *service); });
    });
  }
}

void WebServer_ListenThreadProc(SOCKET listening, const SharedService& service) {
  for (;;) {
    // When every seat is busy, a connection waits in the backlog and not on a thread of its own.
    if (WaitReadable(listening, Milliseconds::max()) != SocketWait::Failed) {
      service->seats->WaitForRoom();
    }
    if (std::vector<SocketHandle> accepted = AcceptWaiting(listening); !accepted.empty()) {
      Serve(std::move(accepted), service);
    } else {
      SleepFor(kPauseAfterFailedAccept);
    }
  }
}

}  // namespace

std::optional<uint16_t> StartWebListener(uint16_t port, WebRouter router, const WebLimits& limits) {
  return StartWebListener(port, WebGate(), std::move(router), limits);
}

std::optional<uint16_t> StartWebListener(uint16_t port, WebGate gate, WebRouter router,
                                         const WebLimits& limits, WebCookieFilter cookies) {
  RunsUnderWine();  // Decided once, before the first connection.
  std::optional<WebListener> listener = Listen(port);
  if (!listener) return std::nullopt;

  const auto service = std::make_shared<const WebService>(
      WebService{std::move(gate), std::move(router), std::move(cookies), limits, listener->port,
                 std::make_shared<ConnectionSeats>(limits.seats)});
  for (SocketHandle* socket : {&listener->ipv4, &listener->ipv6}) {
    if (!*socket) continue;
    // The thread owns the socket.
    const auto listening = std::make_shared<SocketHandle>(std::move(*socket));
    if (!StartThread([=] { WebServer_ListenThreadProc(listening->Get(), service); })) {
      return std::nullopt;
    }
  }
  return listener->port;
}

}  // namespace quorvanta
