// What calls cost when many calculation threads make them at once, against the floor on as many
// threads: a function that does nothing but answer its argument.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/lean_host.h"
#include "bench/measuring.h"
#include "bench/shop.h"

namespace quorvanta::bench {
namespace {

// Rounds of a row, unless BENCH_ROUNDS says how many: a profile wants a few hundred.
int Rounds() {
  const char* const rounds = std::getenv("BENCH_ROUNDS");
  return rounds ? std::max(1, std::atoi(rounds)) : 15;
}
constexpr int kCallsPerRound = 50'000;  // Shared out among the threads.
constexpr double kTarget = 5;

// The thread counts of the rows, unless BENCH_THREADS lists others, as in "1,2,4,8".
constexpr int kThreadCounts[] = {1, 8};

// A row, a key or a parameter, and what the add-in and the floor answer to it.
struct Question {
  std::string argument;
  Expected answer;
  Expected floor_answer;
};
using Questions = std::vector<Question>;

// Asks one question, to be answered to the handle.
using Ask = void (*)(const void* context, const Question& question, const XLOPER12& handle);

struct Side {
  Ask ask;
  const void* context;
  const Expected Question::*answer;
};

Expected ExpectedOf(const CellValue& value) {
  if (const auto* text = std::get_if<std::wstring>(&value.held)) {
    return {.text = *text, .is_text = true};
  }
  return {.number = std::get<double>(value.held)};
}

// Every round draws new numbers, so that a large table cannot settle in the processor's cache.
std::vector<Questions> Draw(int threads, int highest, CellValue (*answer_to)(int),
                            std::mt19937& random) {
  std::vector<Questions> shares(threads);
  for (Questions& share : shares) {
    for (int i = 0; i < kCallsPerRound / threads; ++i) {
      const int number = std::uniform_int_distribution(1, highest)(random);
      share.push_back({std::to_string(number), ExpectedOf(answer_to(number)),
                       Expected{.number = static_cast<double>(number)}});
    }
  }
  return shares;
}

void AskAll(const Side& side, const Questions& questions, LeanLane& lane) {
  for (const Question& question : questions) {
    const XLOPER12 handle = lane.Open(question.*side.answer);
    side.ask(side.context, question, handle);
    lane.Close();
  }
}

// Seconds a call, of all the threads together. They start at once, each on its own share, and the
// round ends when the last has its last answer: how long threads take to end is not the add-in's.
double TimeOnThreads(int threads, int calls, const std::function<void(int thread)>& share_of) {
  std::atomic<int> ready = 0;
  std::atomic<bool> go = false;
  std::optional<Stopwatch> watch;
  std::vector<double> finished(threads);
  std::vector<std::exception_ptr> failures(threads);
  std::vector<std::thread> callers;
  for (int i = 0; i < threads; ++i) {
    callers.emplace_back([&, i] {
      ++ready;
      while (!go) std::this_thread::yield();
      try {
        share_of(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
      finished[i] = watch->Seconds();
    });
  }
  while (ready != threads) std::this_thread::yield();
  watch.emplace();
  go = true;
  for (std::thread& caller : callers) caller.join();

  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return std::ranges::max(finished) / calls;
}

double TimeOnThreads(const Side& side, const std::vector<Questions>& shares) {
  const int threads = static_cast<int>(shares.size());
  return TimeOnThreads(threads, threads * static_cast<int>(shares.front().size()),
                       [&](int thread) { AskAll(side, shares[thread], LeanLane::At(thread)); });
}

// For comparison with the rows of a million: a table the size of the auto-cache's texts, read at
// random and nothing else done. Each line names the next in an order drawn once, so that each read
// waits for the one before, as a look-up waits to learn where its answer lies.
class RandomReads {
 public:
  static constexpr size_t kTableBytes = size_t{32} << 20;

  RandomReads() : next_(kTableBytes / sizeof(uint64_t)) {
    std::vector<uint32_t> order(kTableBytes / kLine);
    std::iota(order.begin(), order.end(), 0);
    std::ranges::shuffle(order, std::mt19937());
    for (size_t i = 0; i < order.size(); ++i) {
      next_[order[i] * kStep] = order[(i + 1) % order.size()] * kStep;
    }
  }

  double Time(int threads) const {
    return TimeOnThreads(threads, kCallsPerRound, [&](int thread) {
      uint64_t place = static_cast<uint64_t>(thread) * kStep;
      for (int i = 0; i < kCallsPerRound / threads; ++i) place = next_[place];
      // The last place is looked at, or the compiler could leave out the reads that led to it.
      if (place >= next_.size()) throw std::logic_error("a read went beyond the table");
    });
  }

 private:
  static constexpr size_t kLine = 64;
  static constexpr size_t kStep = kLine / sizeof(uint64_t);

  std::vector<uint64_t> next_;
};

// Each side draws its own questions, so that neither finds the other's in the processor's cache.
class Row {
 public:
  Row(int highest, CellValue (*answer_to)(int)) : highest_(highest), answer_to_(answer_to) {}

  Figures Compare(int threads, const Side& work, const Side& floor) {
    const auto round = [&](const Side& side) {
      return TimeOnThreads(side, Draw(threads, highest_, answer_to_, random_));
    };
    return bench::Compare(
        Rounds(), [&] { return round(work); }, [&] { return round(floor); });
  }

  Figures Compare(int threads, const RandomReads& reads, const Side& floor) {
    return bench::Compare(
        Rounds(), [&] { return reads.Time(threads); },
        [&] { return TimeOnThreads(floor, Draw(threads, highest_, answer_to_, random_)); });
  }

 private:
  const int highest_;
  CellValue (*const answer_to_)(int);
  std::mt19937 random_;
};

std::vector<int> ThreadCounts() {
  const char* const listed = std::getenv("BENCH_THREADS");
  if (!listed) return {std::begin(kThreadCounts), std::end(kThreadCounts)};
  std::vector<int> counts;
  for (const char* rest = listed; *rest;) {
    char* end = nullptr;
    const long count = std::strtol(rest, &end, 10);
    if (end == rest || count < 1 || count > LeanLane::kCount) {
      throw std::runtime_error("BENCH_THREADS lists thread counts from 1 to 64");
    }
    counts.push_back(static_cast<int>(count));
    rest = *end == ',' ? end + 1 : end;
  }
  return counts;
}

// Whether the row is to be measured: all are, unless BENCH_ONLY gives the start of a title.
bool IsChosen(std::string_view title) {
  const char* const chosen = std::getenv("BENCH_ONLY");
  return !chosen || title.starts_with(chosen);
}

// Before the rows, BENCH_LOADS_FIRST loads of a selection of its own in each shop, as a working day
// makes them. Each starts and ends at least two of the add-in's threads: a column's loader, and the
// worker of the request that waits for it.
void LoadFirst(const Shop& shop) {
  const char* const listed = std::getenv("BENCH_LOADS_FIRST");
  for (int load = 0, loads = listed ? std::atoi(listed) : 0; load < loads; ++load) {
    const std::string selection = shop.addin.DataSelection("products", 2).Answer().AsArgument();
    Expect(shop.addin.Value(selection, "pid", "1"), 1);
  }
}

struct ValueContext {
  const Shop& shop;
  std::string selection;
  const char* field;
  const char* index_type;
};

void AskValue(const void* context, const Question& question, const XLOPER12& handle) {
  const auto& [shop, selection, field, index_type] = *static_cast<const ValueContext*>(context);
  shop.addin.Value(selection.c_str(), field, question.argument.c_str(), index_type, handle);
}

template <const char* kName>
void AskPinboard(const void* context, const Question& question, const XLOPER12& handle) {
  static_cast<const Shop*>(context)->addin.Pinboard(kName, question.argument.c_str(), handle);
}

void AskFloor(const void* context, const Question& question, const XLOPER12& handle) {
  static_cast<const BaselineAddin*>(context)->Floor(question.argument.c_str(), handle);
}

}  // namespace

void BenchThreads() {
  const BaselineAddin baseline;
  const Side floor{AskFloor, &baseline, &Question::floor_answer};

  Shop few(kFewRows), many(kManyRows);
  const ValueContext number{few, LoadedSelection(few, "pid", "", Itself), "pid", ""};
  const ValueContext text{few, LoadedSelection(few, "description", "", DescriptionOf),
                          "description", ""};
  const ValueContext by_key{many, LoadedSelection(many, "description", "pid", DescriptionOf),
                            "description", "pid"};
  FillResultCache(few);
  AwaitAutoCache(many);
  LoadFirst(few);
  LoadFirst(many);

  struct Case {
    const char* title;
    Side work;
    Row row;
  };
  Case cases[] = {
      {"QuorvantaValue of a loaded row, a number",
       {AskValue, &number, &Question::answer},
       {kFewRows, Itself}},
      {"QuorvantaValue of a loaded row, a text",
       {AskValue, &text, &Question::answer},
       {kFewRows, DescriptionOf}},
      {"QuorvantaValue by key, 1,000,000 rows",
       {AskValue, &by_key, &Question::answer},
       {kManyRows, DescriptionOf}},
      {"Pinboard from the result cache",
       {AskPinboard<kCachedPinboard>, &few, &Question::answer},
       {kFewRows, Itself}},
      {"Pinboard from the auto-cache, 1,000,000 rows",
       {AskPinboard<kAutoCachedPinboard>, &many, &Question::answer},
       {kManyRows, DescriptionOf}},
  };
  const auto title_of = [](const char* work, int threads) {
    return work + std::string(", ") + std::to_string(threads) +
           (threads == 1 ? " thread" : " threads") + " / the floor";
  };
  constexpr char kReads[] = "For comparison: a read at random in 32 MiB";
  std::optional<RandomReads> reads;
  Row reads_row(kManyRows, Itself);
  for (const int threads : ThreadCounts()) {
    for (Case& each : cases) {
      if (!IsChosen(each.title)) continue;
      PrintRow(title_of(each.title, threads).c_str(), each.row.Compare(threads, each.work, floor),
               kNanoseconds, kTarget);
    }
    if (!IsChosen(kReads)) continue;
    if (!reads) reads.emplace();
    PrintReference(title_of(kReads, threads).c_str(), reads_row.Compare(threads, *reads, floor),
                   kNanoseconds);
  }
}

}  // namespace quorvanta::bench
