// Many requests at once: the growth of the pool, cancellations and reused handles.

#include "tests/e2e/pinboard_fixture.h"

namespace quorvanta::test {
namespace {

using Calls = std::vector<std::shared_ptr<PendingCall>>;

class PinboardWorkers : public PinboardFixture {
 protected:
  // Calls the pinboard "sum" with each number from `first` on, from eight threads.
  Calls BeginSums(int first, int count) {
    constexpr int kThreads = 8;
    Calls calls(count);
    RunOnThreads(kThreads, [&](int thread) {
      for (int i = thread; i < count; i += kThreads) {
        calls[i] = excel_->Begin(Pinboard({"sum", std::to_string(first + i)}, {.row = i + 1}));
      }
    });
    return calls;
  }
};

TEST_F(PinboardWorkers, ThePoolGrowsWithItsQueuesAndDropsWhatWasCancelled) {
  Open();
  server_.Hold();

  // Each backlog fills one of the four shards past a threshold, however it is spread over them,
  // and is too small to reach the next. Every worker shows as one held request.
  int queued = 0;
  for (const auto& [backlog, workers] : {std::pair{200, 4}, {2000, 12}, {8100, 32}, {9000, 32}}) {
    BeginSums(queued, backlog - queued);
    queued = backlog;
    EXPECT_TRUE(Eventually([&, &workers = workers] { return server_.RequestCount() >= workers; }));
    SleepFor(Milliseconds(100));
    EXPECT_EQ(server_.RequestCount(), workers);
  }

  excel_->CancelCalculation();
  server_.Release();
  ASSERT_TRUE(BecomesIdle());
  EXPECT_EQ(server_.RequestCount(), 32);
}

TEST_F(PinboardWorkers, ALateAnswerDoesNotReachTheCallThatHasItsHandleNow) {
  Open();
  server_.Hold("p1=1");
  server_.Hold("p1=2");
  const uint64_t handle = excel_->Begin(Pinboard({"sum", "1"}))->Handle();
  const auto newer = excel_->Begin(Pinboard({"sum", "2"}), handle);
  EXPECT_THAT(ToJsonText(web_.Data("/excelstats.json")),
              testing::HasSubstr(R"("handleerror":"Handle is not this request")"));

  server_.Release("p1=1");
  ASSERT_TRUE(Eventually([&] { return web_.Statistic("activepinboardcount") == 1; }));
  server_.Release("p1=2");
  EXPECT_EQ(newer->Wait(), 2);
}

TEST_F(PinboardWorkers, AnAnswerOnItsWayAtACancellationDoesNotReachTheResumedCalculation) {
  Open();
  excel_->DelayAnswers(Milliseconds(300));
  const uint64_t handle = excel_->Begin(Pinboard({"sum", "1"}))->Handle();
  ASSERT_TRUE(Eventually([&] { return web_.Statistic("requesthandlecount") == 0; }));

  excel_->CancelCalculation();
  EXPECT_EQ(excel_->Begin(Pinboard({"sum", "2"}), handle)->Wait(), 2);
}

TEST_F(PinboardWorkers, EveryLiveCallGetsItsOwnAnswerBetweenCancellations) {
  constexpr int kRounds = 20;
  constexpr int kCallsPerRound = 500;
  Open();

  // Rounds overlap, so that cached answers mix with those from the network.
  for (int round = 0; round < kRounds; ++round) {
    const int first = round * kCallsPerRound / 2;
    const Calls calls = BeginSums(first, kCallsPerRound);
    const bool cancelled = round % 2 == 0;
    if (cancelled) excel_->CancelCalculation();

    for (int i = 0; i < kCallsPerRound; ++i) {
      if (cancelled && !calls[i]->Answer()) continue;
      ASSERT_EQ(calls[i]->Wait(), first + i);
    }
    if (!cancelled) excel_->EndCalculation();
  }
  EXPECT_EQ(Counter("sum", "count"), kRounds * kCallsPerRound);
  EXPECT_GT(Counter("sum", "cache"), 0);
  EXPECT_THAT(web_.Errors(), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvanta::test
