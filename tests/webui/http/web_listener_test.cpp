/*
 * Starts real listeners on loopback ports and talks to them through raw clients, which can stop
 * halfway through a request, stay silent or refuse to read. The `Echo` route sends the body back
 * and counts its calls, so a test can tell a request that was turned away from one that reached a
 * route. Limits are shortened per test to make a timeout come quickly, and `Eventually` covers
 * what happens at no fixed moment.
 */
#include "webui/http/web_listener.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/system/socket.h"
#include "tests/support/footprint.h"
#include "tests/support/raw_client.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

constexpr std::string_view kUnfinishedHead = "POST /echo HTTP/1.1\r\nContent-Le";
// A complete head whose body does not follow. It keeps a connection in the middle of a request for
// as long as the client stays.
constexpr std::string_view kUnfinishedBody =
    "POST /echo HTTP/1.1\r\nContent-Length: 999999\r\n\r\n";

// Counts over the whole process and is not reset, so a test that expects 0 needs that no earlier
// one in the same process has reached the route.
std::atomic<int> routed = 0;

std::optional<WebResponse> Echo(const WebRequest& request) {
  ++routed;
  if (request.path == "/throw") throw std::runtime_error("the route failed");
  return WebResponse{.body = request.body};
}

// Port 0 lets the system choose; the result is the port that it chose.
uint16_t StartEcho(const WebLimits& limits = {}) {
  return StartWebListener(0, Echo, limits).value();
}

std::string Post(const std::string& body) {
  return "POST /echo HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

// On Windows, SO_REUSEADDR lets a socket bind to a port that is in use unless its holder asked for
// exclusive use. Success here therefore means that the port can be shared. On failure the handle
// comes back empty.
template <typename Address>
SocketHandle BindShared(int family, const Address& address) {
  SocketHandle socket = OpenSocket(family, SOCK_STREAM);
  SetSocketOption(socket.Get(), SOL_SOCKET, SO_REUSEADDR, BOOL{TRUE});
  if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket.Get(), 1) != 0) {
    socket.Reset();
  }
  return socket;
}

// Up to where handles of this process are looked at for sockets.
constexpr uintptr_t kHandlesLookedAt = 1 << 16;

// A handle that is not a socket makes `getsockopt` fail, and that reads as false.
BOOL BoolOption(SOCKET socket, int option) {
  BOOL value = FALSE;
  int size = sizeof value;
  const int result = getsockopt(socket, SOL_SOCKET, option, reinterpret_cast<char*>(&value), &size);
  return result == 0 && value;
}

// Gives 0 for a handle that is not a socket or has no address, which cannot match the port of a
// running listener.
uint16_t LocalPort(SOCKET socket) {
  sockaddr_storage address{};
  int size = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(address).sin_port);
}

// The sockets of this process that listen on the port. The listener keeps them to itself, so they
// are looked for among all handles.
std::vector<SOCKET> ListeningOn(uint16_t port) {
  std::vector<SOCKET> found;
  // Windows handle values are multiples of four, hence the start and the step.
  for (uintptr_t handle = 4; handle < kHandlesLookedAt; handle += 4) {
    const auto socket = static_cast<SOCKET>(handle);
    // Accepted connections have the same local port as their listener; SO_ACCEPTCONN tells the two
    // apart.
    if (LocalPort(socket) == port && BoolOption(socket, SO_ACCEPTCONN)) found.push_back(socket);
  }
  return found;
}

TEST(WebListener, AnswersRequestsThatArriveTogetherOnBothLoopbackAddresses) {
  const uint16_t port = StartEcho();
  // Stays in the middle of its body throughout, so the clients below are answered only if one
  // stalled connection does not hold up the rest.
  RawClient stalled(port);
  stalled.Send(kUnfinishedBody);
  for (const int family : {AF_INET, AF_INET6}) {
    RawClient client(port, family);
    client.Send(Post("first") + Post("second"));
    // The second status line must follow directly on the first body, which shows that the answers
    // come in order with nothing between them.
    EXPECT_THAT(client.Finish(), AllOf(HasSubstr("\r\n\r\nfirstHTTP/1.1 200"), EndsWith("second")));
  }
}

TEST(WebListener, CarriesABodyLargerThanEverySocketBuffer) {
  // The text is made of its own growing length, "01234567891012" and so on, so a piece that is
  // lost or swapped changes it.
  std::string body;
  while (body.size() < 8'000'000) body += std::to_string(body.size());
  RawClient client(StartEcho());
  client.Send(Post(body));
  EXPECT_TRUE(client.Finish().ends_with(body));
}

TEST(WebListener, OutlivesBrokenBodiesAndFailingRoutes) {
  const uint16_t port = StartEcho();
  // All three connect before anything goes wrong, so `sound` shows that a connection already open
  // survives the failures of others.
  RawClient broken(port), failing(port), sound(port);
  broken.Send(std::string(kUnfinishedBody) + "{}");
  EXPECT_EQ(broken.Finish(), "");
  EXPECT_EQ(routed, 0);

  failing.Send("GET /throw HTTP/1.1\r\n\r\n");
  EXPECT_EQ(failing.ReadUntilClosed(), "");
  sound.Send(Post("still here"));
  EXPECT_THAT(sound.Finish(), EndsWith("still here"));
}

TEST(WebListener, EachLimitEndsAConnection) {
  const std::string filler(2000, 'x');
  // Each row shortens one limit and sends just enough to run into it: nothing at all, half a head,
  // or a head without its body. In the last row 2000 bytes of body go past a limit of 1000.
  const std::pair<WebLimits, std::string> cases[] = {
      {{.first_byte = 50ms}, ""},
      {{.whole_head = 50ms}, std::string(kUnfinishedHead)},
      {{.within_request = 50ms}, std::string(kUnfinishedHead)},
      {{.within_request = 50ms}, std::string(kUnfinishedBody)},
      {{.request_bytes = 1000}, std::string(kUnfinishedBody) + filler},
  };
  for (const auto& [limits, bytes] : cases) {
    RawClient client(StartEcho(limits));
    client.Send(bytes);
    EXPECT_EQ(client.ReadUntilClosed(), "") << bytes;
  }
  EXPECT_EQ(routed, 0);

  // Silence before the first byte is not silence between requests.
  RawClient answered(StartEcho({.first_byte = 60'000ms, .between_requests = 50ms}));
  // The first byte may take a minute, so a close soon after the answer comes from the 50 ms
  // between requests.
  answered.Send(Post("once"));
  EXPECT_THAT(answered.ReadUntilClosed(), EndsWith("once"));

  // A head that goes on and on gets an answer, and nothing else is taken in.
  const int routed_before = routed;
  RawClient endless(StartEcho());
  const std::string header_line = "X-Filler: " + std::string(1000, 'x') + "\r\n";
  // Grows by 1012 bytes a line from 20, and stops at 65,800, the first size above 64 KB. No blank
  // line follows, so the head is still open when the answer comes.
  std::string head = "GET /echo HTTP/1.1\r\n";
  while (head.size() <= 64 * 1024) head += header_line;
  endless.Send(head);
  EXPECT_THAT(endless.ReadUntilClosed(),
              AllOf(StartsWith("HTTP/1.1 431 "), HasSubstr("\r\nConnection: close\r\n")));
  EXPECT_EQ(routed, routed_before);

  RawClient busy(StartEcho({.lifetime = 200ms}));
  // Requests follow each other without a pause, so it takes the lifetime, not a limit on silence,
  // to end this connection.
  EXPECT_TRUE(Eventually([&] { return !busy.Send(Post("")); }));
}

TEST(WebListener, RefusesWhenTheHeadIsWholeWithoutWaitingForTheBody) {
  // A gate sees the head alone: an empty result lets the request go on to the route, and a
  // response refuses it.
  const WebGate refuse_unless_keyed = [](const WebRequest& head) -> std::optional<WebResponse> {
    if (head.FindHeader("cookie")) return std::nullopt;
    return WebResponse{.status = kHttpForbidden};
  };
  const uint16_t port = StartWebListener(0, refuse_unless_keyed, Echo).value();
  const std::string huge_head =
      "POST /echo HTTP/1.1\r\nContent-Length: " + std::to_string(19'000'000) + "\r\n\r\n";

  RawClient stranger(port);
  stranger.Send(huge_head);
  // Read before any of the body is sent.
  EXPECT_THAT(stranger.ReadUntilClosed(), AllOf(StartsWith("HTTP/1.1 403 Forbidden\r\n"),
                                                HasSubstr("\r\nConnection: close\r\n")));

  // One that sends on regardless still reads the refusal, and is cut off soon after.
  RawClient pushy(port);
  pushy.Send(huge_head + std::string(16 * 1024, 'x'));
  std::string chunk(1024 * 1024, 'x');
  const TickTime start = TickClock::now();
  // `Send` fails once the server has cut the connection. The 20 seconds end the loop if that does
  // not happen, and the check below then fails.
  while (pushy.Send(chunk) && TickClock::now() - start < 20s) {
  }
  EXPECT_LT(TickClock::now() - start, 20s);
  EXPECT_EQ(routed, 0);

  RawClient keyed(port);
  keyed.Send("POST /echo HTTP/1.1\r\nCookie: k\r\nContent-Length: 4\r\n\r\nbody");
  EXPECT_THAT(keyed.Finish(), EndsWith("body"));
}

TEST(WebListener, MakesRoomByClosingTheConnectionThatHasWaitedLongest) {
  const uint16_t port = StartEcho({.seats = 2});
  RawClient oldest(port);
  // The pauses set the connections clearly apart in age. With two seats taken, `newest` needs one:
  // `oldest` has been silent longest and is closed, while `younger` keeps its answer.
  SleepFor(50ms);
  RawClient younger(port);
  younger.Send(Post("younger"));
  SleepFor(50ms);
  RawClient newest(port);
  newest.Send(Post("newest"));
  EXPECT_THAT(newest.Finish(), EndsWith("newest"));
  EXPECT_EQ(oldest.ReadUntilClosed(), "");
  EXPECT_THAT(younger.Finish(), EndsWith("younger"));
}

TEST(WebListener, LeavesANewConnectionInTheBacklogWhileEverySeatIsBusy) {
  const uint16_t port = StartEcho({.seats = 1});
  std::optional<RawClient> busy(port);
  busy->Send(kUnfinishedBody);
  SleepFor(100ms);
  RawClient waiting(port);
  waiting.Send(Post("waited"));
  // The one seat is in the middle of a request, so it is not cleared for the newcomer. The
  // connection stands, but no answer comes until `busy` is closed.
  EXPECT_NE(WaitReadable(waiting.Socket(), 300ms), SocketWait::Ready);
  busy.reset();
  EXPECT_THAT(waiting.Finish(), EndsWith("waited"));
}

// Connections that wait in the backlog together: of the silent ones only as many as there are
// seats are seated, one that has spoken goes first, and one that was closed to make room leaves
// with its thread.
TEST(WebListener, AFloodOfSilentConnectionsTakesNoMoreThreadsThanItsSeats) {
  constexpr int kSeats = 2, kSilent = 20;
  // A minute for the first byte keeps that limit from closing the silent connections, so what
  // closes them here is the need for room.
  const uint16_t port = StartEcho({.first_byte = 60s, .seats = kSeats});
  // Counted after the start, so the listener's own threads are part of the base and what is added
  // later belongs to seats.
  const int threads = ThreadCount();
  std::vector<std::optional<RawClient>> busy(kSeats);
  for (auto& client : busy) {
    client.emplace(port);
    client->Send(kUnfinishedBody);
  }
  ASSERT_TRUE(Eventually([&] { return ThreadCount() == threads + kSeats; }));

  std::vector<RawClient> silent;
  for (int i = 0; i < kSilent; ++i) silent.emplace_back(port);
  RawClient spoken(port);
  spoken.Send(Post("spoken"));
  SleepFor(100ms);  // All of them wait in the backlog.
  for (auto& client : busy) client.reset();
  EXPECT_THAT(spoken.Finish(), EndsWith("spoken"));

  // How many of the silent ones are taken in together, and so how many are closed, depends on
  // when each reaches the backlog; at most the seats' number are left open.
  const auto open = [&] {
    return std::ranges::count_if(silent, std::not_fn(&RawClient::IsClosed));
  };
  EXPECT_TRUE(Eventually([&] { return open() <= kSeats; }));
  // Two seconds is far below the minute for a first byte, so a thread that stayed until its
  // connection timed out would fail this.
  EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads + kSeats; }, 2s));
  // One more arrival after the flood has settled must again push the number back to the seats.
  silent.emplace_back(port);
  EXPECT_TRUE(Eventually([&] { return open() <= kSeats; }));
  EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads + kSeats; }, 2s));
}

TEST(WebListener, GivesUpOnAPeerThatDoesNotRead) {
  const WebRouter flood = [](const WebRequest&) {
    return WebResponse{.body = std::string(32'000'000, 'x')};
  };
  // The 32 MB answer is not read, so the buffers fill and the server's send blocks. After 100 ms
  // it gives up, which the client notices when its own `Send` fails.
  RawClient deaf(StartWebListener(0, flood, {.blocked_send = 100ms}).value());
  EXPECT_TRUE(Eventually([&] { return !deaf.Send(Post("")); }));
}

TEST(WebListener, SharesItsPortWithNobody) {
  const uint16_t port = StartEcho();
  // Wine refuses a second bind whatever the option, so only the option itself tells.
  const std::vector<SOCKET> listening = ListeningOn(port);
  // One for IPv4 and one for IPv6.
  EXPECT_EQ(listening.size(), 2u);
  for (const SOCKET socket : listening) EXPECT_TRUE(BoolOption(socket, SO_EXCLUSIVEADDRUSE));
  EXPECT_FALSE(BindShared(AF_INET, LoopbackIpv4(port)));
  EXPECT_FALSE(BindShared(AF_INET6, LoopbackIpv6(port)));
  EXPECT_FALSE(StartWebListener(port, Echo));

  // Holds a port on the IPv6 loopback address alone. The listener must then refuse that port
  // altogether rather than serve only IPv4.
  const SocketHandle squatter = BindShared(AF_INET6, LoopbackIpv6(0));
  sockaddr_in6 taken{};
  int size = sizeof taken;
  ASSERT_EQ(getsockname(squatter.Get(), reinterpret_cast<sockaddr*>(&taken), &size), 0);
  EXPECT_FALSE(StartWebListener(ntohs(taken.sin6_port), Echo));
}

}  // namespace
}  // namespace quorvanta::test
