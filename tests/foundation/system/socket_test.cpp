#include "foundation/system/socket.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorvanta::test {
namespace {

using namespace std::chrono_literals;

// Both ends of a loopback connection, the accepted one non-blocking.
struct Connection {
  Connection() {
    sockaddr_in address = LoopbackIpv4(0);
    int size = sizeof address;
    const SocketHandle listening = OpenSocket(AF_INET, SOCK_STREAM);
    bind(listening.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listening.Get(), 1);
    getsockname(listening.Get(), reinterpret_cast<sockaddr*>(&address), &size);
    client = OpenSocket(AF_INET, SOCK_STREAM);
    connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    served = SocketHandle(accept(listening.Get(), nullptr, nullptr));
    SetNonBlocking(served.Get());
  }

  SocketHandle client;
  SocketHandle served;
};

class Event {
 public:
  HANDLE Get() const { return event_.Get(); }

 private:
  KernelHandle event_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// What came before the wait is seen as well as what comes during it, and the stop ends the wait
// whatever the socket does.
TEST(Socket, AWaitThatCanBeStoppedSeesWhatCameBeforeIt) {
  const Event stop, readable;
  const auto wait = [&](const Connection& connection, Milliseconds limit = 100ms) {
    return WaitReadableUnless(connection.served.Get(), stop.Get(), readable.Get(), limit);
  };

  const Connection silent;
  EXPECT_EQ(wait(silent), SocketWait::TimedOut);

  const Connection spoken;
  send(spoken.client.Get(), "x", 1, 0);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(wait(spoken), SocketWait::Ready);
  EXPECT_EQ(wait(spoken), SocketWait::Ready);  // Until it is read.

  Connection closed;
  closed.client.Reset();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(wait(closed), SocketWait::Ready);

  const Connection later;
  std::jthread speaking([&] {
    std::this_thread::sleep_for(100ms);
    send(later.client.Get(), "x", 1, 0);
  });
  EXPECT_EQ(wait(later, 10s), SocketWait::Ready);

  const Connection stopped;
  std::jthread stopping([&] {
    std::this_thread::sleep_for(100ms);
    SetEvent(stop.Get());
  });
  const TickTime start = TickClock::now();
  EXPECT_EQ(wait(stopped, 10s), SocketWait::Failed);
  EXPECT_LT(TickClock::now() - start, 5s);
}

}  // namespace
}  // namespace quorvanta::test
