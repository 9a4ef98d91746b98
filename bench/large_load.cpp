// The time and the memory that a selection of a million customers takes, and the time of a column
// added to it: ordered by its key, and ordered by a column that is none of its fields, which the
// load then carries so that rows are known by it too. Memory is the working set, which under Wine
// is the resident size of the process.

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "bench/addin.h"
#include "bench/bare_http.h"
#include "bench/benchmarks.h"
#include "bench/measuring.h"
#include "foundation/system/file.h"
#include "foundation/system/module.h"
#include "foundation/system/process.h"
#include "foundation/text/code_page.h"
#include "tests/support/data_server.h"
#include "tests/support/sample_shop.h"
#include "tests/support/test_folders.h"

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

// Customers by their balance, a column that is none of the selection's fields.
constexpr std::string_view kByBalance = "customers by balance";
constexpr std::string_view kByBalanceDefinition =
    R"({"dsa": {"customers by balance": {"table": "customers", "orderby": "balance desc, cid",)"
    R"( "basefields": ["cid", "name", "email"]}}})";

struct LoadCost {
  double seconds;
  double peak_bytes;
  double kept_bytes;
  double column_seconds;
  double processor_seconds;  // Of the load.
};

PROCESS_MEMORY_COUNTERS MemoryNow() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    throw std::runtime_error("cannot read the size of the process");
  }
  return counters;
}

// Row n holds customer n when they are in the order of their ids; else each is found by its id.
void CheckCustomers(const Addin& addin, const std::string& selection, bool by_row) {
  Expect(addin.Value(selection, "count", "", "meta"), kCustomers);
  const char* const index_type = by_row ? "" : "id";
  for (int cid = 1; cid <= kCustomers; cid += kRowsBetweenChecks) {
    const std::string row = std::to_string(cid);
    Expect(addin.Value(selection, "cid", row.c_str(), index_type), cid);
    Expect(addin.Value(selection, "name", row.c_str(), index_type),
           WidenBytes(test::SampleCustomerName(cid)));
    Expect(addin.Value(selection, "email", row.c_str(), index_type),
           WidenBytes(test::SampleEmail(cid)));
  }
}

LoadCost LoadInNewProcess(const test::DataServer& server, std::string_view select) {
  const std::string output = RSGeneral_RunCapture('"' + WideToAnsi(ModulePath(nullptr)) + "\" " +
                                                  std::string(kLoadOnceOption) + ' ' +
                                                  server.Url() + " \"" + std::string(select) + '"');
  LoadCost cost;
  std::istringstream figures(output);
  if (figures >> cost.seconds >> cost.peak_bytes >> cost.kept_bytes >> cost.column_seconds >>
      cost.processor_seconds) {
    return cost;
  }
  throw std::runtime_error("the load failed: " + output);
}

struct LoadFigures {
  Figures load;
  Figures peak;
  Figures kept;
  Figures column;
  Figures processor;  // Against the load's time.
};

// Loads in new processes take turns with bare downloads of the same queries.
LoadFigures MeasureLoads(test::DataServer& server, std::string_view select) {
  // The server keeps the reply that it encodes for this first load, and shows us the request.
  const size_t earlier = server.Requests("from customers").size();
  LoadInNewProcess(server, select);
  const test::RecordedRequest query = server.Requests("from customers").at(earlier);
  const test::RecordedRequest column_query = server.Requests("balance from").back();

  std::vector<double> peak_bytes, kept_bytes, column_seconds, processor_seconds, load_seconds;
  const auto load = [&] {
    const LoadCost cost = LoadInNewProcess(server, select);
    processor_seconds.push_back(cost.processor_seconds);
    load_seconds.push_back(cost.seconds);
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

  const Figures load_figures = Compare(kRounds, load, download);
  return {load_figures,
          {Median(peak_bytes), reply_bytes},
          {Median(kept_bytes), reply_bytes},
          {Median(column_seconds), Median(column_download_seconds)},
          {Median(processor_seconds), Median(load_seconds)}};
}

}  // namespace

void LoadOnce(const std::string& server_url, const std::string& select) {
  const Addin addin(server_url);
  const bool by_balance = select == kByBalance;
  if (by_balance && !ReplaceFileContents(test::DataFolder() + L"refdata_dataselection.json",
                                         std::string(kByBalanceDefinition))) {
    throw std::runtime_error("cannot write the reference data");
  }
  const auto before = static_cast<double>(MemoryNow().WorkingSetSize);

  // The last customer's id, by row or by id, comes once the load has ended.
  const char* const index_type = by_balance ? "id" : "";
  const std::string last = std::to_string(kCustomers);
  const double processor_before = ProcessorSeconds();
  const Stopwatch watch;
  const std::string selection = addin.Select(select.c_str());
  Expect(addin.Value(selection, "cid", last.c_str(), index_type), kCustomers);
  const double seconds = watch.Seconds();
  const double processor_seconds = ProcessorSeconds() - processor_before;
  const PROCESS_MEMORY_COUNTERS after = MemoryNow();

  CheckCustomers(addin, selection, !by_balance);

  const Stopwatch column_watch;
  Expect(addin.Value(selection, "balance", last.c_str(), index_type),
         test::SampleBalance(kCustomers));
  const double column_seconds = column_watch.Seconds();

  std::printf("%f %f %f %f %f\n", seconds, after.PeakWorkingSetSize - before,
              after.WorkingSetSize - before, column_seconds, processor_seconds);
}

void BenchLoad() {
  test::DataServer server({.customers = kCustomers});

  const LoadFigures by_id = MeasureLoads(server, "customers");
  PrintRow("Loading 1,000,000 rows of 3 columns / a bare download", by_id.load, kMilliseconds,
           kTimeTarget);
  PrintRow("Peak working set added by that load / the reply", by_id.peak, kMegabytes, kPeakTarget);
  PrintRow("Working set kept after it / the reply", by_id.kept, kMegabytes, kKeptTarget);
  PrintRow("Fetching a fourth column of those rows / a bare download", by_id.column, kMilliseconds,
           kColumnTarget);
  PrintReference("Processor time of the load / its time", by_id.processor, kMilliseconds);

  const LoadFigures by_balance = MeasureLoads(server, kByBalance);
  PrintReference("The same rows ordered by a column beyond their fields / a bare download",
                 by_balance.load, kMilliseconds);
  PrintReference("Peak working set added by that load / the reply", by_balance.peak, kMegabytes);
  PrintReference("Working set kept after it / the reply", by_balance.kept, kMegabytes);
  PrintReference("Fetching a fourth column of those rows / a bare download", by_balance.column,
                 kMilliseconds);
  PrintReference("Processor time of the load / its time", by_balance.processor, kMilliseconds);
}

}  // namespace quorvanta::bench
