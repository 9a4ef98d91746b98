// A sheet full of pinboards that no cache can answer, against a server that is some way off.

#include <atomic>
#include <stdexcept>

#include "bench/addin.h"
#include "bench/bare_http.h"
#include "bench/benchmarks.h"
#include "bench/measuring.h"
#include "foundation/text/string_printf.h"
#include "tests/support/data_server.h"
#include "tests/support/waiting.h"

namespace quorvanta::bench {
namespace {

constexpr int kRounds = 3;  // Each side takes over twelve seconds.
constexpr int kPinboards = 10'000;
constexpr int kBareConnections = 32;
constexpr Milliseconds kLatency{40};
constexpr double kTarget = 1.2;

// A new add-in has no answers, no workers and no connections yet.
double TimeAddin(const test::DataServer& server) {
  const Addin addin(server.Url());
  const Stopwatch watch;
  std::vector<Call> calls;
  for (int number = 0; number < kPinboards; ++number) {
    calls.push_back(addin.Pinboard("sum", std::to_string(number).c_str()));
  }
  for (int number = 0; number < kPinboards; ++number) Expect(calls[number], number);
  return watch.Seconds();
}

double TimeBareLoop(const test::DataServer& server) {
  std::atomic<int> next = 0, right_answers = 0;
  const Stopwatch watch;
  test::RunOnThreads(kBareConnections, [&](int) {
    BareHttp http(server.Port());
    for (int number = next++; number < kPinboards; number = next++) {
      const std::string reply =
          http.Fetch(L"/OpenApi/Pinboard?name=sum&p1=" + std::to_wstring(number));
      if (reply == StringPrintf(R"({"data": {"Result": %d.0}})", number)) ++right_answers;
    }
  });
  if (right_answers != kPinboards) throw std::runtime_error("the bare loop got a wrong answer");
  return watch.Seconds();
}

}  // namespace

void BenchBurst() {
  test::DataServer server;
  server.SetLatency(kLatency);
  const Figures figures = Compare(
      kRounds, [&] { return TimeAddin(server); }, [&] { return TimeBareLoop(server); });
  PrintRow("10,000 distinct pinboards at 40 ms / 32 bare connections", figures, kMilliseconds,
           kTarget);
}

}  // namespace quorvanta::bench
