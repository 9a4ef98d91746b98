// What every user of Windows sockets needs. After a failure WSAGetLastError tells why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/system/clock.h"
#include "foundation/system/unique_handle.h"

// After the Windows headers, which it needs.
#include <ws2tcpip.h>

namespace quorvanta {

// Starts Winsock 2.2 for the rest of the process's life. Cheap after the first call.
[[nodiscard]] bool StartSockets();

// Starts Winsock and makes a socket that child processes do not inherit. It is empty on failure.
SocketHandle OpenSocket(int family, int type);

sockaddr_in LoopbackIpv4(uint16_t port);
sockaddr_in6 LoopbackIpv6(uint16_t port);

// The first address of a host name, or a dotted address as it stands.
std::optional<sockaddr_in> ResolveIpv4(const std::string& name, uint16_t port);

bool SetNonBlocking(SOCKET socket);

template <typename Value>
bool SetSocketOption(SOCKET socket, int level, int option, const Value& value) {
  return setsockopt(socket, level, option, reinterpret_cast<const char*>(&value), sizeof value) ==
         0;
}

enum class SocketWait { Ready, TimedOut, Failed };

// Ready also when the peer has closed, or when a listening socket has a connection to accept.
SocketWait WaitReadable(SOCKET socket, Milliseconds limit);

// Which of the sockets WaitReadable would find ready at once, asked of all of them together.
std::vector<bool> ReadableNow(std::span<const SOCKET> sockets);

// The same for a non-blocking socket, but Failed as soon as the event `stop` is signalled: for a
// thread that another may tell to let go of the socket, which closing it would not wake. The wait
// uses `readable`, a manual-reset event of the caller's.
SocketWait WaitReadableUnless(SOCKET socket, HANDLE stop, HANDLE readable, Milliseconds limit);

// Also tells how the connect of a non-blocking socket has ended.
SocketWait WaitWritable(SOCKET socket, Milliseconds limit);

// For a non-blocking socket. Ready when it is connected.
SocketWait ConnectWithin(SOCKET socket, const sockaddr_in& address, Milliseconds limit);

// Tells how many bytes were sent: all, unless the socket failed. A non-blocking socket whose peer
// takes no more is waited for until `deadline`.
size_t SendAll(SOCKET socket, std::string_view bytes, TickTime deadline = TickTime::max());

// Appends what one receive of at most `most` bytes gives. False when the peer has closed or the
// socket failed. A non-blocking socket that has nothing yet appends nothing.
[[nodiscard]] bool ReceiveSome(SOCKET socket, std::string& bytes, size_t most);

}  // namespace quorvanta
