#include "foundation/system/socket.h"

#include <algorithm>

namespace quorvanta {
namespace {

constexpr size_t kLargestTransfer = 512 * 1024;

timeval ToTimeval(Milliseconds limit) {
  const DWORD milliseconds = ToTimeout(limit);
  return {static_cast<long>(milliseconds / 1000), static_cast<long>(milliseconds % 1000 * 1000)};
}

fd_set SetOf(SOCKET socket) { return {1, {socket}}; }

SocketWait Outcome(int select_result) {
  if (select_result == SOCKET_ERROR) return SocketWait::Failed;
  return select_result == 0 ? SocketWait::TimedOut : SocketWait::Ready;
}

}  // namespace

bool StartSockets() {
  // Never cleaned up: threads that use sockets run until the process ends.
  static const int error = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (error != 0) WSASetLastError(error);
  return error == 0;
}

SocketHandle OpenSocket(int family, int type) {
  if (!StartSockets()) return {};
  // Time-outs of sends and receives work only on an overlapped socket.
  constexpr DWORD kFlags = WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT;
  return SocketHandle(WSASocketW(family, type, 0, nullptr, 0, kFlags));
}

sockaddr_in LoopbackIpv4(uint16_t port) {
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port)};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

sockaddr_in6 LoopbackIpv6(uint16_t port) {
  return {.sin6_family = AF_INET6, .sin6_port = htons(port), .sin6_addr = in6addr_loopback};
}

std::optional<sockaddr_in> ResolveIpv4(const std::string& name, uint16_t port) {
  // The system would take an empty name for this machine's own.
  if (name.empty() || !StartSockets()) return std::nullopt;
  const addrinfo wanted{.ai_family = AF_INET};
  UniqueResource<addrinfo*, freeaddrinfo> found;
  if (getaddrinfo(name.c_str(), nullptr, &wanted, found.Put()) != 0) return std::nullopt;
  sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found.Get()->ai_addr);
  address.sin_port = htons(port);
  return address;
}

bool SetNonBlocking(SOCKET socket) {
  u_long on = 1;
  return ioctlsocket(socket, FIONBIO, &on) == 0;
}

SocketWait WaitReadable(SOCKET socket, Milliseconds limit) {
  fd_set readable = SetOf(socket);
  timeval timeout = ToTimeval(limit);
  return Outcome(select(0, &readable, nullptr, nullptr, &timeout));
}

std::vector<bool> ReadableNow(std::span<const SOCKET> sockets) {
  std::vector<WSAPOLLFD> polled;
  for (const SOCKET socket : sockets) polled.push_back({.fd = socket, .events = POLLRDNORM});
  std::vector<bool> readable(sockets.size());
  if (WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), 0) > 0) {
    for (size_t i = 0; i < polled.size(); ++i) readable[i] = polled[i].revents != 0;
  }
  return readable;
}

SocketWait WaitReadableUnless(SOCKET socket, HANDLE stop, HANDLE readable, Milliseconds limit) {
  if (!ResetEvent(readable) || WSAEventSelect(socket, readable, FD_READ | FD_CLOSE) != 0) {
    return SocketWait::Failed;
  }
  // Bytes, or an end, that came before the event was chosen are seen by a look without waiting.
  SocketWait outcome = WaitReadable(socket, Milliseconds(0));
  if (outcome == SocketWait::TimedOut) {
    const HANDLE events[] = {stop, readable};  // The first of those signalled is told.
    const DWORD result = WaitForMultipleObjects(2, events, FALSE, ToTimeout(limit));
    outcome = result == WAIT_OBJECT_0 + 1 ? SocketWait::Ready
              : result == WAIT_TIMEOUT    ? SocketWait::TimedOut
                                          : SocketWait::Failed;
  }
  WSAEventSelect(socket, nullptr, 0);
  return outcome;
}

SocketWait WaitWritable(SOCKET socket, Milliseconds limit) {
  fd_set writable = SetOf(socket), failed = SetOf(socket);
  timeval timeout = ToTimeval(limit);
  const SocketWait outcome = Outcome(select(0, nullptr, &writable, &failed, &timeout));
  if (outcome != SocketWait::Ready || failed.fd_count == 0) return outcome;

  int error = 0, size = sizeof error;
  getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
  WSASetLastError(error);
  return SocketWait::Failed;
}

SocketWait ConnectWithin(SOCKET socket, const sockaddr_in& address, Milliseconds limit) {
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return SocketWait::Ready;
  }
  return WSAGetLastError() == WSAEWOULDBLOCK ? WaitWritable(socket, limit) : SocketWait::Failed;
}

size_t SendAll(SOCKET socket, std::string_view bytes, TickTime deadline) {
  size_t total = 0;
  while (total < bytes.size()) {
    const std::string_view piece = bytes.substr(total, kLargestTransfer);
    const int sent = send(socket, piece.data(), static_cast<int>(piece.size()), 0);
    if (sent > 0) {
      total += sent;
    } else if (WSAGetLastError() != WSAEWOULDBLOCK ||
               WaitWritable(socket, deadline - TickClock::now()) != SocketWait::Ready) {
      break;
    }
  }
  return total;
}

bool ReceiveSome(SOCKET socket, std::string& bytes, size_t most) {
  const size_t held = bytes.size();
  most = std::min(most, kLargestTransfer);
  bytes.resize(held + most);
  const int received = recv(socket, bytes.data() + held, static_cast<int>(most), 0);
  bytes.resize(held + std::max(received, 0));
  return received > 0 || (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK);
}

}  // namespace quorvanta
