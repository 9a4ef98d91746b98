// How a host finds a server that is up, and moves bytes to and from it.
#include <algorithm>
#include <utility>

#include "foundation/text/string_printf.h"
#include "protocol/diagnostics/debug_frame.h"
#include "protocol/diagnostics/flow_error.h"
#include "protocol/transport/host/zarn_lib_host.h"

namespace quorvanta {
namespace {

constexpr uint32_t kFlowSendFailed = 1505170129;
constexpr uint32_t kFlowReceiveFailed = 1506170129;
constexpr uint32_t kFlowTimedReceiveFailed = 1507170129;
constexpr uint32_t kFlowWaitForDataFailed = 1508170129;

constexpr FieldId kWatchedNameField = 110;
constexpr FieldId kWatchedPortField = 111;

constexpr std::string_view kLevelProbe = "ZAR?";

// Memory is taken as the bytes come, not on the word of the peer.
constexpr size_t kLargestReceive = 256 * 1024;

bool MeansUnreachable(int error) {
  constexpr int kErrors[] = {WSAENOTSOCK,    WSAEADDRNOTAVAIL, WSAENETDOWN,
                             WSAENETUNREACH, WSAETIMEDOUT,     WSAECONNREFUSED,
                             WSAEHOSTDOWN,   WSAEHOSTUNREACH,  WSAHOST_NOT_FOUND};
  return std::ranges::count(kErrors, error) > 0;
}

// Between exchanges a server has nothing to say. If there is something to read it has closed, or
// has sent bytes that would be taken for the next reply.
bool IsFitForReuse(SOCKET socket) {
  constexpr Milliseconds kMoment{1};
  return WaitWritable(socket, kMoment) == SocketWait::Ready &&
         WaitReadable(socket, Milliseconds::zero()) == SocketWait::TimedOut;
}

std::nullopt_t NoSocket(ZarnLibRequestResult& result, const char* step, int32_t error_code,
                        int32_t socket_error) {
  result.where = "ZARNHost::GetSocketTCP";
  result.what = step;
  result.error_code = error_code;
  result.detail_code = socket_error;
  return std::nullopt;
}

}  // namespace

std::optional<SOCKET> ZarnLibHost::GetSocketTcp(ZarnLibRequestResult& result) {
  constexpr ConnectFlows kFlows{1500170129, 1501170129, 1502170129, 201170130};
  RSDebugFrame frame("DBUG", "ZarnLibHost::GetSocketTcp");

  trace_.Write("Creating socket\n");
  if (socket_ && IsFitForReuse(socket_.Get())) return socket_.Get();
  socket_.Reset();

  int error = 0;
  for (size_t index = 0; index < settings_.entries.size(); ++index) {
    const HostEntry& entry = settings_.entries[index];
    if (entry.name.empty()) continue;
    const int32_t port = entry.port;
    const RSDebugVariable watched_name(frame, kWatchedNameField, "Host", entry.name.c_str());
    const RSDebugVariable watched_port(frame, kWatchedPortField, "Port", &port);

    SocketHandle socket = NewSocket(kFlows);
    if (!socket) return NoSocket(result, "create socket", ZarnLibRequestResult::kNoSocketCode, 0);
    error = Connect(socket.Get(), index, kFlows);
    if (error != 0) continue;
    if (LogIn(socket.Get())) {
      SetSocketOption(socket.Get(), IPPROTO_TCP, TCP_NODELAY, TRUE);
      socket_ = std::move(socket);
      return socket_.Get();
    }
    error = WSAECONNABORTED;
  }
  return NoSocket(result, "socket connect", ZarnLibRequestResult::kNoServerCode, error);
}

// The first server that can be reached decides for all, on a connection of its own.
void ZarnLibHost::Negotiate() {
  constexpr ConnectFlows kFlows{1510170129, 1511170129, 1512170129, 1712170129};

  level_ = settings_.level;
  if (level_ != ProtocolLevel::Unknown) return;
  level_ = ProtocolLevel::Two;

  trace_.Write("\nNegotiating Protcol\n");
  for (size_t index = 0; index < settings_.entries.size(); ++index) {
    if (settings_.entries[index].name.empty()) continue;
    const SocketHandle probe = NewSocket(kFlows);
    if (!probe) return;
    if (Connect(probe.Get(), index, kFlows) != 0) continue;

    ZarnLibClient answer;
    const Milliseconds limit = settings_.limits.probe_answer;
    if (Send(probe.Get(), AsBytes(kLevelProbe))) {
      Recv(probe.Get(), answer, kVerbSize, {limit, TickClock::now() + limit});
    }
    if (VerbOf(answer.GetRxBuffer()) == kLevelThreeGreeting) level_ = ProtocolLevel::Three;
    return;
  }
}

SocketHandle ZarnLibHost::NewSocket(const ConnectFlows& flows) {
  SocketHandle socket = OpenSocket(AF_INET, SOCK_STREAM);
  if (socket && SetNonBlocking(socket.Get())) return socket;
  RSFlow_ErrorWsa(flows.no_socket);
  trace_.Write("\nUnable to create socket\n");
  return {};
}

int ZarnLibHost::Connect(SOCKET socket, size_t entry, const ConnectFlows& flows) {
  const HostEntry& server = settings_.entries[entry];
  trace_.Write(
      StringPrintf("\nAttempting Connect to %s port=%d\n", server.name.c_str(), server.port));

  const std::optional<sockaddr_in> address = GetSockAddr(entry);
  const SocketWait outcome =
      address ? ConnectWithin(socket, *address, settings_.limits.connect) : SocketWait::Failed;
  if (outcome == SocketWait::Ready) return 0;
  if (outcome == SocketWait::TimedOut) {
    RSFlow_ErrorPlain(flows.too_slow);
    trace_.Write("\nHost Socket did not select() for write\n");
    return WSAETIMEDOUT;
  }

  const int error = address ? WSAGetLastError() : WSAHOST_NOT_FOUND;
  if (MeansUnreachable(error)) {
    RSFlow_Error(flows.refused, error, FlowErrorType::Socket);
    trace_.Write(StringPrintf("\nHost Connect-Failed Status %d\n", error));
  } else {
    RSFlow_Error(flows.wait_failed, error, FlowErrorType::Socket);
    trace_.Write(StringPrintf("\nHost Connect Status %d\n", error));
  }
  return error;
}

// A name that could not be found is looked up again the next time.
std::optional<sockaddr_in> ZarnLibHost::GetSockAddr(size_t entry) {
  std::optional<sockaddr_in>& address = addresses_[entry];
  if (!address) address = ResolveIpv4(settings_.entries[entry].name, settings_.entries[entry].port);
  return address;
}

bool ZarnLibHost::Send(SOCKET socket, ByteSpan bytes) {
  while (!bytes.empty()) {
    const size_t sent =
        SendAll(socket, AsText(bytes), TickClock::now() + settings_.limits.stalled_send);
    if (sent == 0) RSFlow_ErrorWsa(kFlowSendFailed);
    trace_.Write(StringPrintf("\nHost Sent %zu from %zu\n", sent, bytes.size()));
    if (sent == 0) return false;
    bytes = bytes.subspan(sent);
  }
  return true;
}

ZarnLibHost::Receipt ZarnLibHost::Recv(SOCKET socket, ZarnLibClient& client, size_t length,
                                       const Patience& patience) {
  const Milliseconds silence = patience.silence.value_or(settings_.limits.silence);
  while (client.GetRxLength() < length) {
    const Milliseconds left = patience.deadline - TickClock::now();
    if (left < Milliseconds::zero()) return Receipt::TimedOut;
    const SocketWait wait = WaitReadable(socket, std::min(silence, left));
    if (wait == SocketWait::TimedOut) return Receipt::TimedOut;
    if (wait == SocketWait::Failed) {
      RSFlow_ErrorWsa(kFlowWaitForDataFailed);
      return Receipt::Failed;
    }

    const auto room = client.GrowRxBuffer(std::min(length - client.GetRxLength(), kLargestReceive));
    const int received =
        recv(socket, reinterpret_cast<char*>(room.data()), static_cast<int>(room.size()), 0);
    if (received == 0) return Receipt::Closed;
    if (received > 0) {
      client.CommitRxBytes(received);
    } else if (WSAGetLastError() != WSAEWOULDBLOCK) {
      RSFlow_ErrorWsa(patience.silence ? kFlowTimedReceiveFailed : kFlowReceiveFailed);
      return Receipt::Failed;
    }
  }
  return Receipt::Whole;
}

}  // namespace quorvanta
