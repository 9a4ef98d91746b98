// The time and the memory that a selection of a million customers takes, and the time of a column
// added to it. Memory is the working set, which under Wine is the resident size of the process.

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "bench/addin.h"
#include "bench/bare_http.h"
#include "bench/benchmarks.h"
#include "bench/measuring.h"
#include "foundation/system/module.h"
#include "foundation/system/process.h"
#include "foundation/text/code_page.h"
#include "tests/support/data_server.h"
#include "tests/support/sample_shop.h"

// It needs the Windows headers before it.
#include <psapi.h>

namespace quorvanta::bench {
namespace {

constexpr int kRounds = 5;
constexpr int kCustomers = 1'000'000;
constexpr int kRowsBetweenChecks = 97;

constexpr double kTimeTarget = 2.5;
constexpr double kPeakTarget = 5;
constexpr double kKeptTarget = 2;
constexpr double kColumnTarget = 4;  // 2.5 to 3.5 when first measured, on a busy machine.

struct LoadCost {
  double seconds;
  double peak_bytes;
  double kept_bytes;
  double column_seconds;
};

PROCESS_MEMORY_COUNTERS MemoryNow() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    throw std::runtime_error("cannot read the size of the process");
  }
  return counters;
}

void CheckCustomers(const Addin& addin, const std::string& selection) {
  Expect(addin.Value(selection, "count", "", "meta"), kCustomers);
  for (int cid = 1; cid <= kCustomers; cid += kRowsBetweenChecks) {
    const std::string row = std::to_string(cid);
    Expect(addin.Value(selection, "cid", row.c_str()), cid);
    Expect(addin.Value(selection, "name", row.c_str()), WidenBytes(test::SampleCustomerName(cid)));
    Expect(addin.Value(selection, "email", row.c_str()), WidenBytes(test::SampleEmail(cid)));
  }
}

LoadCost LoadInNewProcess(const test::DataServer& server) {
  const std::string output =
      RSGeneral_RunCapture('"' + WideToAnsi(ModulePath(nullptr)) + "\" " +
                           std::string(kLoadOnceOption) + ' ' + server.Url());
  LoadCost cost;
  std::istringstream figures(output);
  if (figures >> cost.seconds >> cost.peak_bytes >> cost.kept_bytes >> cost.column_seconds) {
    return cost;
  }
  throw std::runtime_error("the load failed: " + output);
}

}  // namespace

void LoadOnce(const std::string& server_url) {
  const Addin addin(server_url);
  const auto before = static_cast<double>(MemoryNow().WorkingSetSize);

  const Stopwatch watch;
  const std::string selection = addin.Select("customers");
  Expect(addin.Value(selection, "cid", std::to_string(kCustomers).c_str()), kCustomers);
  const double seconds = watch.Seconds();
  const PROCESS_MEMORY_COUNTERS after = MemoryNow();

  CheckCustomers(addin, selection);

  const Stopwatch column_watch;
  Expect(addin.Value(selection, "balance", std::to_string(kCustomers).c_str()),
         test::SampleBalance(kCustomers));
  const double column_seconds = column_watch.Seconds();

  std::printf("%f %f %f %f\n", seconds, after.PeakWorkingSetSize - before,
              after.WorkingSetSize - before, column_seconds);
}

void BenchLoad() {
  // The server keeps the reply that it encodes for this first load, and shows us the request.
  test::DataServer server({.customers = kCustomers});
  LoadInNewProcess(server);
  const test::RecordedRequest query = server.Requests("from customers").at(0);
  const test::RecordedRequest column_query = server.Requests("balance").at(0);

  std::vector<double> peak_bytes, kept_bytes, column_seconds;
  const auto load = [&] {
    const LoadCost cost = LoadInNewProcess(server);
    peak_bytes.push_back(cost.peak_bytes);
    kept_bytes.push_back(cost.kept_bytes);
    column_seconds.push_back(cost.column_seconds);
    return cost.seconds;
  };

  double reply_bytes = 0;
  std::vector<double> column_download_seconds;
  const auto download = [&] {
    const Stopwatch watch;
    const std::string reply = BareHttp(server.Port()).Fetch(WidenBytes(query.target), query.body);
    const double seconds = watch.Seconds();
    if (reply.rfind(test::SampleEmail(kCustomers)) == std::string::npos) {
      throw std::runtime_error("the bare download failed");
    }
    reply_bytes = static_cast<double>(reply.size());

    const Stopwatch column_watch;
    BareHttp(server.Port()).Fetch(WidenBytes(column_query.target), column_query.body);
    column_download_seconds.push_back(column_watch.Seconds());
    return seconds;
  };

  PrintRow("Loading 1,000,000 rows of 3 columns / a bare download",
           Compare(kRounds, load, download), kMilliseconds, kTimeTarget);
  PrintRow("Peak working set added by that load / the reply", {Median(peak_bytes), reply_bytes},
           kMegabytes, kPeakTarget);
  PrintRow("Working set kept after it / the reply", {Median(kept_bytes), reply_bytes}, kMegabytes,
           kKeptTarget);
  PrintRow("Fetching a fourth column of those rows / a bare download",
           {Median(column_seconds), Median(column_download_seconds)}, kMilliseconds, kColumnTarget);
}

}  // namespace quorvanta::bench
