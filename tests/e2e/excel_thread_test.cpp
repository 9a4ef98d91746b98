// Excel's threads wait for nothing of the add-in's: not for a table on its way, a slow disk, an
// answer on its way at a cancellation, nor another thread's call. Each test prints the longest that
// a call or an event took to return, beside that of the same calls when nothing is in the way.

#include <cstdio>
#include <thread>

#include "tests/e2e/pinboard_fixture.h"
#include "tests/e2e/selection_fixture.h"
#include "tests/support/footprint.h"
#include "tests/support/sample_shop.h"

namespace quorvanta::test {
namespace {

using Calls = std::vector<std::shared_ptr<PendingCall>>;

using ReturnTime = StandInExcel::ReturnTime;

void PrintReturns(const char* what, ReturnTime held_up, ReturnTime idle) {
  std::printf("Longest return on Excel's thread, %s: %.2f ms (idle: %.2f ms)\n", what,
              held_up.count(), idle.count());
}

// Begins the call, and says how long it took to return.
std::shared_ptr<PendingCall> TimedBegin(StandInExcel& excel, const Formula& formula,
                                        ReturnTime& took) {
  const auto called = std::chrono::steady_clock::now();
  std::shared_ptr<PendingCall> call = excel.Begin(formula);
  took = std::chrono::steady_clock::now() - called;
  return call;
}

class CancellationOnItsWay : public PinboardFixture {};

// The late answer reaches Excel after the cancellation, which refuses it, and the add-in frees it.
TEST_F(CancellationOnItsWay, ReturnsAtOnceAndTheLateAnswerIsRefusedAndFreed) {
  Open();
  EXPECT_EQ(Ask({"sum", "3"}), 3);
  excel_->TakeLongestReturn();
  excel_->CancelCalculation();
  const ReturnTime idle = excel_->TakeLongestReturn();

  constexpr uint64_t kHandle = 0x7000;
  excel_->HoldNextAnswerTo(kHandle);
  excel_->Begin(Pinboard({"sum", "1"}), kHandle);
  ASSERT_TRUE(Eventually([&] { return excel_->HeldAnswers() == 1; }));

  excel_->TakeLongestReturn();
  excel_->CancelCalculation();
  PrintReturns("a cancellation while an answer is held in xlAsyncReturn",
               excel_->TakeLongestReturn(), idle);
  const auto resumed = excel_->Begin(Pinboard({"sum", "2"}), kHandle);
  EXPECT_EQ(resumed->Wait(), 2);

  excel_->LetAnswersGo();
  EXPECT_TRUE(Eventually([&] { return excel_->LateAnswers() == 1; }));
  EXPECT_TRUE(BecomesIdle());
}

class ReplacedSelection : public SelectionFixture {
 protected:
  static constexpr int kProducts = 100'000;

  ReplacedSelection() : SelectionFixture({.products = kProducts}) {}
};

// The call that holds the old selection is inside Excel's xlAsyncReturn while the cell is given a
// new one; the old one's memory goes when that call returns.
TEST_F(ReplacedSelection, IsFreedWhenTheLastCallWithItReturns) {
  const CellAddress cell{.row = 1};
  ReturnTime idle;
  TimedBegin(Excel(), Selection({"customers"}, {.row = 2}), idle)->Wait();
  const size_t before = MeasureFootprint().heap_bytes;
  const std::string old_text = Load(Selection({"products"}, cell));
  const std::string last = std::to_string(kProducts);
  EXPECT_EQ(Calculate(Value(old_text, "description", last, "pid")), Description(kProducts));
  const size_t loaded = MeasureFootprint().heap_bytes;

  constexpr uint64_t kHandle = 0x7000;
  Excel().HoldNextAnswerTo(kHandle);
  std::jthread holder([&] { Excel().Begin(Value(old_text, "pid", last, "pid"), kHandle)->Wait(); });
  ASSERT_TRUE(Eventually([&] { return Excel().HeldAnswers() == 1; }));

  std::shared_ptr<PendingCall> replacing;
  ReturnTime took{};
  std::jthread replace(
      [&] { replacing = TimedBegin(Excel(), Selection({"customers"}, cell), took); });
  EXPECT_TRUE(Eventually([&] { return replacing && replacing->Answer(); }));
  EXPECT_GT(MeasureFootprint().heap_bytes, before + (loaded - before) / 2);

  Excel().LetAnswersGo();
  holder.join();
  replace.join();
  PrintReturns("replacing a selection that another call holds", took, idle);
  EXPECT_TRUE(
      Eventually([&] { return MeasureFootprint().heap_bytes < before + (loaded - before) / 4; }));
}

}  // namespace
}  // namespace quorvanta::test
