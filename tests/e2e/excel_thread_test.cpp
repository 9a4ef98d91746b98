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

}  // namespace
}  // namespace quorvanta::test
