// What the add-in holds after work that leaves nothing behind for the sheet: a host that keeps no
// answer, and the heap measured before and after.

#include <cstdio>
#include <string>
#include <vector>

#include "bench/addin.h"
#include "bench/benchmarks.h"
#include "tests/support/data_server.h"
#include "tests/support/footprint.h"

namespace quorvanta::bench {
namespace {

constexpr int kQuestions = 6;
constexpr int kCellsPerQuestion = 2'000;
constexpr size_t kAnswerCharacters = 6'000;
constexpr int kNames = 5'000;
constexpr int kCachedAnswers = 20'000;

double MegabytesSince(size_t heap_before) {
  return (static_cast<double>(test::MeasureFootprint().heap_bytes) - heap_before) / 1e6;
}

// A sheet filled down with one formula for each question, calculated for the first time. The
// server takes a while, as one some way off does, so every cell has asked before an answer is back.
void AskEachFromManyCells() {
  test::DataServer server;
  server.SetLatency(Milliseconds(40));
  server.Script("name=wide", {.body = R"({"data": {"Result": ")" +
                                      std::string(kAnswerCharacters, 'w') + R"("}})"});
  const Addin addin(server.Url());
  addin.Pinboard("sum", "1").Answer();  // The pool, its workers and a connection.

  const size_t before = test::MeasureFootprint().heap_bytes;
  std::vector<Call> calls;
  for (int cell = 0; cell < kCellsPerQuestion; ++cell) {
    for (int question = 1; question <= kQuestions; ++question) {
      calls.push_back(addin.Pinboard("wide", std::to_string(question).c_str()));
    }
  }
  for (const Call& call : calls) call.Answer();
  std::printf(
      "%d questions, each asked by %d cells at once, answers of %zu characters: %.2f MB "
      "more held, %d requests sent\n",
      kQuestions, kCellsPerQuestion, kAnswerCharacters, MegabytesSince(before),
      server.RequestCount("name=wide"));
}

// Names made from cells, each asked once; and short answers, each of a question of its own.
void AskManyNamesAndQuestions() {
  test::DataServer server;
  server.Script("name=", {.body = R"({"data": {"Result": "Linen Basket 42"}})"});
  const Addin addin(server.Url());
  addin.Pinboard("name0", "1").Answer();

  size_t before = test::MeasureFootprint().heap_bytes;
  for (int name = 1; name <= kNames; ++name) {
    addin.Pinboard(("name" + std::to_string(name)).c_str(), "1").Answer();
  }
  const double names = MegabytesSince(before);
  std::printf(
      "%d pinboard names, each asked once: %.2f MB more held, %.0f bytes a name and its "
      "cached answer\n",
      kNames, names, names * 1e6 / kNames);

  before = test::MeasureFootprint().heap_bytes;
  for (int question = 1; question <= kCachedAnswers; ++question) {
    addin.Pinboard("name0", std::to_string(question).c_str()).Answer();
  }
  const double answers = MegabytesSince(before);
  std::printf(
      "%d questions of one name, answers of 15 characters: %.2f MB more held, %.0f bytes "
      "a cached answer\n",
      kCachedAnswers, answers, answers * 1e6 / kCachedAnswers);
}

}  // namespace

void BenchMemory() {
  AskEachFromManyCells();
  AskManyNamesAndQuestions();
}

}  // namespace quorvanta::bench
