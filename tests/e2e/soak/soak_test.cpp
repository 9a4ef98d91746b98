// Calculation after calculation on all five functions, while everything around the add-in keeps
// changing. It lasts a few seconds, or SOAK_SECONDS: see ./dev soak.
//
// Every call of a calculation that is not cancelled must be answered. Every answer must be the very
// value that was asked for, from the shop that the call named or that was active when it was made.
// Only a call for the unsteady shop may fail: a pinboard when the shop was out during its round,
// and a selection when it has been out since Switch Server last dropped the selections.

#include <gmock/gmock.h>

#include <cstdio>
#include <future>

#include "foundation/system/environment.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"
#include "tests/e2e/soak/sheet_column.h"
#include "tests/support/footprint.h"

namespace quorvanta::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;

constexpr int kCalculationThreads = 8;
constexpr int kMostCancellationsPerRound = 2;

// The soak goes in stretches, and after each the add-in comes to rest and is measured. The shortest
// soak still has every kind of trouble in it.
constexpr int kFewestStretches = 2;
constexpr int kFewestRoundsPerStretch = 12;
constexpr seconds kLongestStretch = 30s;
constexpr Milliseconds kUntilSelectionWorkersEnd = 1200ms;

// What may come on top of the first stretch's footprint, however long the soak lasts: the rest of
// the caches, and pinboard workers with their connections.
constexpr size_t kHeapAllowance = 256 * 1024;
constexpr int kHandleAllowance = 60;
constexpr int kThreadAllowance = 30;

bool HasLevelledOff(const Footprint& first, const Footprint& now) {
  return now.heap_bytes <= first.heap_bytes + kHeapAllowance &&
         now.handles <= first.handles + kHandleAllowance &&
         now.threads <= first.threads + kThreadAllowance;
}

class Soak : public testing::Test {
 protected:
  Soak() {
    for (int number = 1; number <= kCalculationThreads; ++number) {
      columns_.emplace_back(excel_, surroundings_, number);
    }
  }

  void RunStretch(Milliseconds length) {
    const TickTime end = TickClock::now() + length;
    for (int rounds = 0; rounds < kFewestRoundsPerStretch || TickClock::now() < end; ++rounds) {
      if (HasFailure()) return;
      RunRound();
    }
  }

  // A footprint that is too large may only be slow to shrink, so it is measured again.
  Footprint MeasureAtRest(const std::optional<Footprint>& first) {
    EXPECT_TRUE(Eventually([this] { return surroundings_.Web().HasNothingInFlight(); }))
        << surroundings_.Web().Get("/excelstats.json").body;
    SleepFor(kUntilSelectionWorkersEnd);
    Footprint now;
    EXPECT_TRUE(Eventually([&] {
      now = MeasureFootprint();
      return !first || HasLevelledOff(*first, now);
    })) << "Memory, handles or threads keep growing.";
    return now;
  }

  static void PrintHeading() {
    std::puts(
        "seconds  rounds     right  excused  dropped  heap KB  working set KB  handles  threads");
  }

  void Print(const Footprint& footprint) const {
    std::printf("%7lld %7d %9d %8d %8d %8zu %15zu %8d %8d\n", (TickClock::now() - start_) / 1s,
                round_, right_, excused_, dropped_, footprint.heap_bytes / 1024,
                footprint.working_set_bytes / 1024, footprint.handles, footprint.threads);
    std::fflush(stdout);
  }

 private:
  void RunRound() {
    surroundings_.BeginRound(++round_, window_);
    auto meddling = std::async(std::launch::async, [this] { surroundings_.Meddle(round_); });
    // Excel resumes at once, while what it cancelled is still under way.
    for (int i = round_ % (kMostCancellationsPerRound + 1); i > 0; --i) {
      MakeCalls();
      excel_.CancelCalculation();
    }
    Calculate();
    meddling.get();
    JudgeAnswers();
  }

  std::vector<Question>& MakeCalls() {
    std::array<std::vector<Question>, kCalculationThreads> calls;
    RunOnThreads(kCalculationThreads, [&](int i) { calls[i] = columns_[i].Calculate(); });
    std::vector<Question>& all = calculations_.emplace_back();
    for (auto& column : calls) std::ranges::move(column, std::back_inserter(all));
    return all;
  }

  void Calculate() {
    for (const Question& question : MakeCalls()) question.call->Wait();
    excel_.EndCalculation();
  }

  void JudgeAnswers() {
    for (const auto& calculation : std::exchange(calculations_, {})) {
      for (const Question& question : calculation) Judge(question);
    }
  }

  void Judge(const Question& question) {
    const std::optional<CellValue> answer = question.call->Answer();
    if (!answer) {
      ++dropped_;
    } else if (*answer == question.failure && HasExcuse(question)) {
      ++excused_;
    } else {
      ++right_;
      EXPECT_THAT(question.right_answers, testing::Contains(*answer))
          << "Round " << round_ << ": " << WideToUtf8(question.formula.function)
          << testing::PrintToString(question.formula.arguments);
    }
  }

  bool HasExcuse(const Question& question) const {
    return question.shops.contains(kUnsteadyShop) &&
           (question.formula.function == L"Pinboard" ? surroundings_.OutageInRound()
                                                     : surroundings_.OutageSinceSwitch());
  }

  Surroundings surroundings_;
  StandInExcel excel_;
  ExcelWindow window_{excel_};
  std::vector<SheetColumn> columns_;
  std::vector<std::vector<Question>> calculations_;  // Those not yet judged.

  const TickTime start_ = TickClock::now();
  int round_ = 0;
  int right_ = 0;
  int excused_ = 0;
  int dropped_ = 0;
};

TEST_F(Soak, AnswersAreRightAndTheFootprintLevelsOff) {
  const seconds length(LeadingInt(WideToAnsi(EnvironmentVariable(L"SOAK_SECONDS"))));
  const int stretches = std::max<int>(kFewestStretches, length / kLongestStretch);

  PrintHeading();
  std::optional<Footprint> first;
  for (int stretch = 0; stretch < stretches && !HasFailure(); ++stretch) {
    RunStretch(Milliseconds(length) / stretches);
    const Footprint now = MeasureAtRest(first);
    Print(now);
    first = first.value_or(now);
  }
}

}  // namespace
}  // namespace quorvanta::test
