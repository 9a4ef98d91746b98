#include "tests/support/raw_client.h"

#include <stdexcept>

#include "foundation/system/socket.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {

RawClient::RawClient(uint16_t port, int family) : socket_(OpenSocket(family, SOCK_STREAM)) {
  const auto connects = [&](const auto& address) {
    return connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  };
  if (!(family == AF_INET ? connects(LoopbackIpv4(port)) : connects(LoopbackIpv6(port)))) {
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
}

bool RawClient::Send(std::string_view bytes) {
  return SendAll(socket_.Get(), bytes) == bytes.size();
}

std::string RawClient::Finish() {
  shutdown(socket_.Get(), SD_SEND);
  return ReadUntilClosed();
}

std::string RawClient::ReadUntilClosed() {
  constexpr size_t kReceiveSize = 64 * 1024;
  std::string bytes;
  while (WaitReadable(socket_.Get(), kPatience) == SocketWait::Ready) {
    if (!ReceiveSome(socket_.Get(), bytes, kReceiveSize)) return bytes;
  }
  throw std::runtime_error("the server keeps the connection open");
}

bool RawClient::IsClosed() const {
  if (WaitReadable(socket_.Get(), Milliseconds(0)) != SocketWait::Ready) return false;
  char byte;
  return recv(socket_.Get(), &byte, 1, MSG_PEEK) <= 0;
}

}  // namespace quorvanta::test
