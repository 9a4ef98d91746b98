// What one call costs when the add-in has the answer at hand.

#include <random>
#include <stdexcept>

#include "bench/addin.h"
#include "bench/benchmarks.h"
#include "bench/measuring.h"
#include "bench/shop.h"

namespace quorvanta::bench {
namespace {

using test::DataServer;

constexpr int kRounds = 15;
constexpr int kCallsPerRound = 50'000;

constexpr int kFewCells = 20;
constexpr int kManyCells = 2'000;

// A row, a key or a parameter, and the answer that belongs to it.
struct Question {
  int number;
  std::string text;
  CellValue answer;
};

// Times `ask(question)` for numbers from 1 to `highest`, in seconds a call. Every round draws new
// numbers, so that a large table cannot settle in the processor's cache.
template <typename Ask, typename AnswerTo>
Measurement TimeOfCall(int highest, Ask ask, AnswerTo answer_to) {
  return [=, random = std::mt19937()]() mutable {
    std::vector<Question> questions;
    for (int i = 0; i < kCallsPerRound; ++i) {
      const int number = std::uniform_int_distribution(1, highest)(random);
      questions.push_back({number, std::to_string(number), answer_to(number)});
    }
    const Stopwatch watch;
    for (const Question& question : questions) Expect(ask(question), question.answer);
    return watch.Seconds() / kCallsPerRound;
  };
}

Measurement Value(const Shop& shop, const char* field, const char* index_type,
                  CellValue (*answer_to)(int)) {
  const std::string selection = LoadedSelection(shop, field, index_type, answer_to);
  const auto ask = [&shop, selection, field, index_type](const Question& question) {
    return shop.addin.Value(selection, field, question.text.c_str(), index_type);
  };
  return TimeOfCall(shop.products, ask, answer_to);
}

Measurement CachedPinboard(const Shop& shop) {
  FillResultCache(shop);
  const auto ask = [&shop](const Question& question) {
    return shop.addin.Pinboard(kCachedPinboard, question.text.c_str());
  };
  return TimeOfCall(kFewRows, ask, Itself);
}

Measurement AutoCachedPinboard(Shop& shop) {
  AwaitAutoCache(shop);
  const auto ask = [&shop](const Question& question) {
    return shop.addin.Pinboard(kAutoCachedPinboard, question.text.c_str());
  };
  return TimeOfCall(shop.products, ask, DescriptionOf);
}

// A cell must keep its text, and with it its selection. The selection "test" is found as any other
// is but fetches nothing: under Wine the threads of 2,000 loads take over a minute to start.
Measurement Recalculation(const Addin& addin, int cells) {
  std::vector<CellValue> texts;
  for (int row = 1; row <= cells; ++row) {
    texts.push_back(addin.DataSelection("test", row).Answer());
    if (!texts.back().Text().starts_with(L"Test Selection. |id=")) {
      throw std::runtime_error("a cell got no selection");
    }
  }
  const auto ask = [&addin](const Question& question) {
    return addin.DataSelection("test", question.number);
  };
  return TimeOfCall(cells, ask, [texts](int row) { return texts[row - 1]; });
}

void Report(const char* title, const Measurement& work, const Measurement& against, double target) {
  PrintRow(title, Compare(kRounds, work, against), kNanoseconds, target);
}

}  // namespace

void BenchCalls() {
  constexpr double kValueTarget = 5;
  constexpr double kPinboardTarget = 8;

  const BaselineAddin baseline;
  const Measurement constant = TimeOfCall(
      kFewRows, [&](const Question&) { return baseline.Constant(); },
      [](int) { return BaselineAddin::kAnswer; });
  // The host copies a text that it is given, so a text is held against a text.
  const Measurement constant_text = TimeOfCall(
      kFewRows, [&](const Question&) { return baseline.ConstantText(); },
      [](int) { return CellValue(std::wstring(BaselineAddin::kTextAnswer)); });

  const Shop shop(kFewRows);
  Report("QuorvantaValue of a loaded row, a number / a constant", Value(shop, "pid", "", Itself),
         constant, kValueTarget);
  Report("QuorvantaValue of a loaded row, a text / a constant text",
         Value(shop, "description", "", DescriptionOf), constant_text, kValueTarget);
  Report("Pinboard from the result cache / a constant", CachedPinboard(shop), constant,
         kPinboardTarget);
}

void BenchLookups() {
  constexpr double kTarget = 3;
  Shop large(kManyRows), small(kFewRows);
  Report("QuorvantaValue by key, 1,000,000 rows / 1,000",
         Value(large, "description", "pid", DescriptionOf),
         Value(small, "description", "pid", DescriptionOf), kTarget);
  Report("Pinboard from the auto-cache, 1,000,000 rows / 1,000", AutoCachedPinboard(large),
         AutoCachedPinboard(small), kTarget);
}

void BenchRecalculation() {
  constexpr double kTarget = 3;
  const DataServer server;
  const Addin crowded(server.Url()), sparse(server.Url());
  Report("Recalculating a selection cell, one of 2,000 / of 20", Recalculation(crowded, kManyCells),
         Recalculation(sparse, kFewCells), kTarget);
}

}  // namespace quorvanta::bench
