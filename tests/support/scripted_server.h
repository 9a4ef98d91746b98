// A TCP server on the loopback interface that says exactly what a test tells it to.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/system/socket.h"

namespace quorvanta::test {

// A socket with a loopback port of its own. Until it listens, connections to it are refused.
struct BoundSocket {
  explicit BoundSocket(int type);

  SocketHandle socket;
  uint16_t port = 0;
};

// The server's end of one connection. A read gives what there is when the client has closed, and
// fails the test when the client does nothing at all.
class Caller {
 public:
  explicit Caller(SocketHandle socket) : socket_(std::move(socket)) {}

  std::string Read(size_t count);
  std::string ReadThrough(std::string_view end);
  std::string ReadPacket();
  std::string ReadUntilClosed() { return Read(std::string::npos); }

  void Send(std::string_view bytes) { SendAll(socket_.Get(), bytes); }
  void Trickle(std::string_view bytes);  // Each byte in a segment of its own.

  void Close() { socket_.Reset(); }

 private:
  bool ReceiveMore();

  SocketHandle socket_;
  std::string received_;
};

// Holds the conversations one after the other on its own thread, each on the next connection.
class ScriptedServer {
 public:
  using Conversation = std::function<void(Caller&)>;

  explicit ScriptedServer(std::vector<Conversation> conversations);

  uint16_t Port() const { return listener_.port; }

 private:
  BoundSocket listener_{SOCK_STREAM};
  std::jthread thread_;
};

}  // namespace quorvanta::test
