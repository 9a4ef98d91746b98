// What ./dev bench runs: the named benchmarks, or all. A wrong answer fails the run. A missed
// target does not, since a busy machine can cause one.

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/measuring.h"

namespace quorvanta::bench {
namespace {

struct Benchmark {
  std::string_view name;
  void (*run)();
};

constexpr Benchmark kBenchmarks[] = {
    {"calls", BenchCalls},     {"lookups", BenchLookups}, {"recalculation", BenchRecalculation},
    {"threads", BenchThreads}, {"load", BenchLoad},       {"burst", BenchBurst},
    {"waiting", BenchWaiting}, {"memory", BenchMemory},
};

const Benchmark& FindBenchmark(const std::string& name) {
  const auto found = std::ranges::find(kBenchmarks, name, &Benchmark::name);
  if (found != std::end(kBenchmarks)) return *found;

  std::string message = name + " is none of:";
  for (const Benchmark& benchmark : kBenchmarks) message.append(" ").append(benchmark.name);
  throw std::runtime_error(message);
}

void Run(const std::vector<std::string>& arguments) {
  if (arguments.size() == 3 && arguments[0] == kLoadOnceOption) {
    return LoadOnce(arguments[1], arguments[2]);
  }

  std::vector<Benchmark> chosen;
  for (const std::string& name : arguments) chosen.push_back(FindBenchmark(name));
  if (chosen.empty()) chosen.assign(std::begin(kBenchmarks), std::end(kBenchmarks));

  PrintHeading();
  for (const Benchmark& benchmark : chosen) benchmark.run();
}

}  // namespace
}  // namespace quorvanta::bench

int main(int count, char** arguments) {
  _setmode(_fileno(stdout), _O_BINARY);  // The terminal that reads this is not a Windows one.
  try {
    quorvanta::bench::Run({arguments + 1, arguments + count});
    return EXIT_SUCCESS;
  } catch (const std::exception& failure) {
    std::printf("Failed: %s\n", failure.what());
    return EXIT_FAILURE;
  }
}
