// The processor time that the process uses while a bulk call waits for a server that keeps silent.

#include <stdexcept>

#include "bench/addin.h"
#include "bench/benchmarks.h"
#include "bench/measuring.h"
#include "foundation/text/code_page.h"
#include "tests/support/data_server.h"
#include "tests/support/sample_shop.h"

namespace quorvanta::bench {
namespace {

constexpr int kRounds = 3;
constexpr std::chrono::seconds kWait{3};
// The ratio is processor seconds over waited seconds, so 0.05 allows 0.15 s for the three-second
// wait, summed over all threads.
constexpr double kTarget = 0.05;

double ProcessorSecondsOfWait(test::DataServer& server) {
  const Addin addin(server.Url());
  // Held before anything is selected, so that no data can arrive before the bulk call has to wait
  // for it.
  server.Hold();
  const std::string selection = addin.Select("products");

  const double before = ProcessorSeconds();
  const Call call = addin.BulkValue(selection, "1", "pid,description");
  SleepFor(kWait);
  const double used = ProcessorSeconds() - before;

  // An answer by now would mean that the figure covers something other than waiting.
  if (call.IsAnswered()) throw std::runtime_error("the bulk call did not wait for its data");
  // This must come before Expect, which waits for an answer that needs the server's data.
  server.Release();
  Expect(call, CellValue::Rows{{1, WidenBytes(test::SampleDescription(1))}});
  return used;
}

}  // namespace

void BenchWaiting() {
  test::DataServer server;
  std::vector<double> used;
  for (int round = 0; round < kRounds; ++round) used.push_back(ProcessorSecondsOfWait(server));
  PrintRow("Processor time while a bulk call waits / one core", {Median(used), kWait.count()},
           kMilliseconds, kTarget);
}

}  // namespace quorvanta::bench
