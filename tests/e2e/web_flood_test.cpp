// What a stranger's flood of connections costs Excel: bodies that are never wanted, and connections
// that never say anything.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/environment.h"
#include "foundation/system/socket.h"
#include "tests/support/footprint.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/stand_in_tcp_table.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using namespace std::chrono_literals;

constexpr int kSilent = 1000;
constexpr int kBodies = 30;
constexpr size_t kBodyBytes = 19'000'000;
constexpr size_t kMiB = 1024 * 1024;

// The most that the process held at any sample.
struct Peak {
  std::atomic<size_t> working_set = 0;
  std::atomic<size_t> heap = 0;
  std::atomic<int> threads = 0;
};

class Sampler {
 public:
  explicit Sampler(Peak& peak)
      : thread_([&peak](std::stop_token stop) {
          while (!stop.stop_requested()) {
            const Footprint now = MeasureFootprint();
            peak.working_set = std::max<size_t>(peak.working_set, now.working_set_bytes);
            peak.heap = std::max<size_t>(peak.heap, now.heap_bytes);
            peak.threads = std::max(peak.threads.load(), now.threads);
            SleepFor(100ms);
          }
        }) {}

 private:
  std::jthread thread_;
};

// Sends a head that announces a body, and then the body for as long as the server takes it.
// Gives what the server answered.
std::string SendUnwantedBody(uint16_t port, const std::string& chunk) {
  RawClient client(port);
  client.Send("POST /setconfig HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(kBodyBytes) + "\r\n\r\n");
  for (size_t sent = 0; sent < kBodyBytes && client.Send(chunk); sent += chunk.size()) {
  }
  try {
    return client.ReadUntilClosed();
  } catch (const std::runtime_error&) {
    return "";
  }
}

// The add-in under test is the one built beside the tests, or the one that QUORVANTA_FLOOD_XLL
// names, so that the same flood can be measured against another build.
std::wstring FloodedXll() {
  const std::wstring other = EnvironmentVariable(L"QUORVANTA_FLOOD_XLL");
  return other.empty() ? BuiltXllPath() : other;
}

// How long the user's page waits, as a browser that opens a connection of its own.
double MillisecondsToAPage(const WebClient& web) {
  const TickTime start = TickClock::now();
  RawClient page(web.Port());
  page.Send("GET /excelconfig.json HTTP/1.1\r\n" + web.KeyLine() + "\r\n");
  EXPECT_THAT(page.Finish(), testing::StartsWith("HTTP/1.1 200"));
  return static_cast<double>((TickClock::now() - start).count());
}

TEST(WebFlood, AStrangersFloodCostsLittleAndTheUsersPageIsStillAnsweredSoon) {
  WebClient web;
  StandInExcel excel(FloodedXll());
  EXPECT_EQ(web.Get("/excelconfig.json").status, 200);

  Peak peak;
  std::vector<std::optional<RawClient>> silent(kSilent);
  std::atomic<bool> flooding = false;
  std::atomic<int> renewed = 0;
  std::vector<std::string> answers(kBodies);
  const std::string chunk(kMiB, '{');
  {
    // The test's own threads are there before the footprint is taken, so that what is added is the
    // add-in's: under Wine a thread holds about 1 MB of working set.
    const Sampler sampler(peak);
    std::jthread renewing([&](std::stop_token stop) {
      for (; !stop.stop_requested(); SleepFor(10ms)) {
        for (auto& client : silent) {
          if (flooding && client->IsClosed()) {
            client.emplace(web.Port());
            ++renewed;
          }
        }
      }
    });
    Rendezvous go(kBodies + 1);
    std::vector<std::jthread> senders;
    for (int index = 0; index < kBodies; ++index) {
      senders.emplace_back([&, index] {
        go.Meet();
        answers[index] = SendUnwantedBody(web.Port(), chunk);
      });
    }
    const Footprint before = MeasureFootprint();

    for (auto& client : silent) client.emplace(web.Port());
    flooding = true;
    go.Meet();
    senders.clear();

    std::vector<double> page_seconds;
    for (int round = 0; round < 5; ++round) page_seconds.push_back(MillisecondsToAPage(web) / 1000);
    SleepFor(500ms);
    flooding = false;

    const size_t added_mib = (peak.working_set - before.working_set_bytes) / kMiB;
    const size_t added_heap_mib = (peak.heap - before.heap_bytes) / kMiB;
    const int added_threads = peak.threads - before.threads;
    const double slowest_page = *std::ranges::max_element(page_seconds);
    std::printf(
        "Flood: %zu MiB of working set, %zu MiB of heap and %d threads added at the most; "
        "the page took %.2f s at the most; %d silent connections renewed\n",
        added_mib, added_heap_mib, added_threads, slowest_page, renewed.load());
    // Wine gives each thread about 1 MB of working set of its own, so the heap tells what the
    // add-in's objects hold.
    EXPECT_LT(added_heap_mib, 60u);
    EXPECT_LT(added_threads, 150);
    // Here the page waits for a reading of Wine's slow table of connections, the slower the busier
    // the computer; the first byte's limit is the bound that a starved page would pass.
    EXPECT_LT(slowest_page, 10.0);
    for (const std::string& answer : answers) {
      EXPECT_THAT(answer, testing::StartsWith("HTTP/1.1 403")) << answer.substr(0, 40);
    }
  }
}

// Both ends of connections that do nothing, to another server of this process: rows of the
// system's table of connections, as a busy computer has thousands.
std::vector<SocketHandle> IdleConnections(int count) {
  const SocketHandle listener = OpenSocket(AF_INET, SOCK_STREAM);
  const sockaddr_in address = LoopbackIpv4(0);
  sockaddr_in bound{};
  int size = sizeof bound;
  if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.Get(), SOMAXCONN) != 0 ||
      getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    throw std::runtime_error("cannot listen for idle connections");
  }
  std::vector<SocketHandle> ends;
  for (int i = 0; i < count; ++i) {
    SocketHandle client = OpenSocket(AF_INET, SOCK_STREAM);
    if (connect(client.Get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
      throw std::runtime_error("cannot open an idle connection");
    }
    ends.push_back(std::move(client));
    ends.emplace_back(accept(listener.Get(), nullptr, nullptr));
  }
  return ends;
}

// How many idle connections the computer holds besides the test's, as QUORVANTA_IDLE_CONNECTIONS
// says, so that the time can be measured with as many as a busy computer has.
int IdleConnectionCount() {
  const std::wstring count = EnvironmentVariable(L"QUORVANTA_IDLE_CONNECTIONS");
  return count.empty() ? 500 : std::stoi(count);
}

// Wine names no owner of a connection, and its reading of the table takes longer the more
// connections the computer holds; so under Wine the table is not read.
TEST(WebFlood, UnderWineANewConnectionWaitsForNoReadingOfTheTable) {
  const StandInTcpTable& table = StandInTcpTable::Installed();
  const std::vector<SocketHandle> idle = IdleConnections(IdleConnectionCount());
  WebClient web;
  StandInExcel excel(FloodedXll());
  EXPECT_EQ(web.Get("/excelconfig.json").status, 200);

  std::vector<double> milliseconds;
  for (int round = 0; round < 10; ++round) milliseconds.push_back(MillisecondsToAPage(web));
  std::ranges::sort(milliseconds);
  std::printf(
      "With %zu idle connections: a new one answered in %.0f ms (median), %.0f ms at most\n",
      idle.size() / 2, milliseconds[milliseconds.size() / 2], milliseconds.back());
  EXPECT_EQ(table.Readings(), 0);
}

}  // namespace
}  // namespace quorvanta::test
