/*
 * Plays a TCP server for a test: one background thread accepts connections in turn and hands each,
 * wrapped in a Caller, to the next callback. Reads go through the buffer `received_`, so bytes
 * beyond what one read asked for stay there for the next.
 */
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "protocol/packet/wire_format.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {

BoundSocket::BoundSocket(int type) : socket(OpenSocket(AF_INET, type)) {
  // Port 0 lets the system pick a free port, and getsockname reads back which one it chose.
  sockaddr_in address = LoopbackIpv4(0);
  int size = sizeof address;
  if (bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("no free port");
  }
  port = ntohs(address.sin_port);
}

bool Caller::ReceiveMore() {
  constexpr size_t kReceiveSize = 64 * 1024;
  if (WaitReadable(socket_.Get(), kPatience) != SocketWait::Ready) {
    ADD_FAILURE() << "the client neither sends nor closes";
    return false;
  }
  return ReceiveSome(socket_.Get(), received_, kReceiveSize);
}

// With npos the size test is never met, so reading goes on until ReceiveMore gives false. substr
// and erase then cut the count down to what is there.
std::string Caller::Read(size_t count) {
  while (received_.size() < count && ReceiveMore()) continue;
  std::string bytes = received_.substr(0, count);
  received_.erase(0, count);
  return bytes;
}

std::string Caller::ReadThrough(std::string_view end) {
  while (received_.find(end) == std::string::npos) {
    if (!ReceiveMore()) return Read(received_.size());
  }
  return Read(received_.find(end) + end.size());
}

std::string Caller::ReadPacket() {
  const std::string header = Read(kPacketHeaderSize);
  // The length word counts the header too, so only the rest is still to be read.
  const std::optional<uint32_t> length = LengthWordOf(AsBytes(header));
  return length ? header + Read(*length - kPacketHeaderSize) : header;
}

void Caller::Trickle(std::string_view bytes) {
  // Otherwise Nagle's algorithm could join several bytes into one segment.
  SetSocketOption(socket_.Get(), IPPROTO_TCP, TCP_NODELAY, TRUE);
  for (const char& byte : bytes) {
    Send({&byte, 1});
    SleepFor(Milliseconds(2));
  }
}

ScriptedServer::ScriptedServer(std::vector<Conversation> conversations) {
  const SOCKET listener = listener_.socket.Get();
  // Listening starts before the thread does, so a client may connect as soon as the constructor
  // returns.
  listen(listener, SOMAXCONN);
  thread_ = std::jthread([listener, script = std::move(conversations)] {
    for (const Conversation& conversation : script) {
      ASSERT_EQ(WaitReadable(listener, kPatience), SocketWait::Ready) << "nobody connects";
      Caller caller(SocketHandle(accept(listener, nullptr, nullptr)));
      conversation(caller);
    }
  });
}

}  // namespace quorvanta::test
