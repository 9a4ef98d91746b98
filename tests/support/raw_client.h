#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/system/unique_handle.h"

namespace quorvanta::test {

// A loopback TCP connection, for saying to a server what no HTTP client would.
class RawClient {
 public:
  // Throws when nothing listens there.
  explicit RawClient(uint16_t port, int family = AF_INET);

  // False when the server has closed.
  bool Send(std::string_view bytes);

  // Ends this side of the connection, and gives all that the server sends until it closes too.
  std::string Finish();

  // All that the server sends until it closes by itself. Throws when it does not.
  std::string ReadUntilClosed();

  // True once the server has closed, without waiting and without taking what it sent before.
  bool IsClosed() const;

  SOCKET Socket() const { return socket_.Get(); }

 private:
  SocketHandle socket_;
};

}  // namespace quorvanta::test
