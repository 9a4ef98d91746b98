// Excel's threads wait for nothing of the add-in's: not for a table on its way, a slow disk, an
// answer on its way at a cancellation, nor another thread's call. Each test prints the longest that
// a call or an event took to return, beside that of the same calls when nothing is in the way.

#include <cstdio>
#include <thread>

#include "tests/e2e/pinboard_fixture.h"
#include "tests/e2e/selection_fixture.h"
#include "tests/support/footprint.h"
#include "tests/support/sample_shop.h"
#include "tests/support/slow_folder.h"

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

// Begins the calls from eight threads.
Calls BeginOnEightThreads(StandInExcel& excel, const std::vector<Formula>& formulas) {
  constexpr int kThreads = 8;
  Calls calls(formulas.size());
  RunOnThreads(kThreads, [&](int thread) {
    for (size_t i = thread; i < formulas.size(); i += kThreads) calls[i] = excel.Begin(formulas[i]);
  });
  return calls;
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

// The calls that hold the old selection, on two threads, are inside Excel's xlAsyncReturn while the
// cell is given a new one; the old one's memory goes when the last of them returns.
TEST_F(ReplacedSelection, IsFreedWhenTheLastCallWithItReturns) {
  const CellAddress cell{.row = 1};
  ReturnTime idle;
  TimedBegin(Excel(), Selection({"customers"}, {.row = 2}), idle)->Wait();
  const size_t before = MeasureFootprint().heap_bytes;
  const std::string old_text = Load(Selection({"products"}, cell));
  const std::string last = std::to_string(kProducts);
  EXPECT_EQ(Calculate(Value(old_text, "description", last, "pid")), Description(kProducts));
  const size_t loaded = MeasureFootprint().heap_bytes;

  constexpr uint64_t kHandles[] = {0x7000, 0x7001};
  std::vector<std::jthread> holders;
  for (const uint64_t handle : kHandles) {
    Excel().HoldNextAnswerTo(handle);
    holders.emplace_back(
        [&, handle] { Excel().Begin(Value(old_text, "pid", last, "pid"), handle)->Wait(); });
  }
  ASSERT_TRUE(Eventually([&] { return Excel().HeldAnswers() == std::ssize(kHandles); }));

  std::shared_ptr<PendingCall> replacing;
  ReturnTime took{};
  std::jthread replace(
      [&] { replacing = TimedBegin(Excel(), Selection({"customers"}, cell), took); });
  EXPECT_TRUE(Eventually([&] { return replacing && replacing->Answer(); }));
  EXPECT_GT(MeasureFootprint().heap_bytes, before + (loaded - before) / 2);

  Excel().LetAnswersGo();
  holders.clear();
  replace.join();
  PrintReturns("replacing a selection that another call holds", took, idle);
  EXPECT_TRUE(
      Eventually([&] { return MeasureFootprint().heap_bytes < before + (loaded - before) / 4; }));
}

class StockAwaitingItsTable : public PinboardFixture {
 protected:
  static constexpr int kProducts = 1000;

  StockAwaitingItsTable() : PinboardFixture({.products = kProducts}) {}

  // The stock of every product at location 1.
  static std::vector<Formula> Stock() {
    std::vector<Formula> stock;
    for (int pid = 1; pid <= kProducts; ++pid) {
      stock.push_back(Pinboard({"product.onhand", std::to_string(pid), "1"}, {.row = pid}));
    }
    return stock;
  }

  // While the server keeps the table back.
  Calls BeginStockWhileTheTableIsHeld() {
    Open();
    EXPECT_EQ(Ask({"product.price", "1"}), SamplePrice(1));
    server_.Hold("select");
    excel_->TakeLongestReturn();
    Calls calls = BeginOnEightThreads(*excel_, Stock());
    held_up_ = excel_->TakeLongestReturn();
    EXPECT_TRUE(
        std::ranges::none_of(calls, [](const auto& call) { return call->Answer().has_value(); }));
    EXPECT_TRUE(Eventually([this] { return server_.RequestCount("select") == 1; }));
    return calls;
  }

  void ExpectStock(const Calls& calls) {
    for (int pid = 1; pid <= kProducts; ++pid) {
      ASSERT_EQ(calls[pid - 1]->Wait(), SampleOnHand(pid, 1)) << pid;
    }
    excel_->EndCalculation();
  }

  ReturnTime held_up_{};
};

TEST_F(StockAwaitingItsTable, IsAnsweredFromItWhenItComes) {
  const Calls calls = BeginStockWhileTheTableIsHeld();
  server_.Release();
  ExpectStock(calls);
  EXPECT_EQ(Counter("product.onhand", "autocache"), kProducts);
  EXPECT_EQ(server_.RequestCount(kPinboardRoute), 1);

  // The same calls again, answered from the table before they return.
  ExpectStock(BeginOnEightThreads(*excel_, Stock()));
  PrintReturns("1,000 stock pinboards on 8 threads awaiting their table", held_up_,
               excel_->TakeLongestReturn());
}

TEST_F(StockAwaitingItsTable, IsAskedOfTheServerWhenItsFetchFails) {
  const Calls calls = BeginStockWhileTheTableIsHeld();
  server_.Script("location_id=1", {.status = 500});
  server_.Release();
  ExpectStock(calls);
  EXPECT_EQ(Counter("product.onhand", "autocache"), 0);
  EXPECT_EQ(server_.RequestCount(kPinboardRoute), 1 + kProducts);
}

// A sheet of volatile cells asks again at every calculation while a table keeps coming; what the
// older calculations asked is let go of, and only the newest calls are answered.
TEST_F(StockAwaitingItsTable, LetsGoOfCallsThatNobodyWaitsForAnyMore) {
  Open();
  server_.Hold("select");
  for (int round = 0; round < 3; ++round) {
    for (int pid = 1; pid <= kProducts; ++pid) {
      excel_->Begin(Pinboard({"product.onhand", std::to_string(pid), "1"}, {.row = pid}));
    }
    excel_->CancelCalculation();
  }
  const auto last = excel_->Begin(Pinboard({"product.onhand", "7", "1"}));
  EXPECT_LT(web_.Statistic("activepinboardcount"), 3 * kProducts);
  server_.Release();
  EXPECT_EQ(last->Wait(), SampleOnHand(7, 1));
  excel_->EndCalculation();
}

class FirstCallOnASlowDisk : public SelectionFixture {
 protected:
  FirstCallOnASlowDisk() { WriteSettings(R"({"autocache":1})"); }

  // The first selection's call, which makes the first server the active one, since none is active
  // at opening. True when it was answered with the disk as it is.
  bool AnswersTheFirstSelection() {
    begun_ = std::jthread([this] { first_ = TimedBegin(Excel(), Selection({"products"}), took_); });
    return Eventually([this] { return first_ && first_->Answer(); });
  }

  // Of a selection's call with the active server chosen and nothing in the way.
  ReturnTime IdleReturn() {
    ReturnTime took;
    TimedBegin(Excel(), Selection({"products"}, {.row = 2}), took)->Wait();
    return took;
  }

  std::string SavedSettings() { return ReadFileContents(SettingsPath()).value_or(""); }

  std::shared_ptr<PendingCall> first_;
  std::jthread begun_;
  ReturnTime took_{};  // By the first selection's call.
};

// The later of two changes made together ends in the file, whichever of their saves comes first.
TEST_F(FirstCallOnASlowDisk, IsAnsweredBeforeTheSettingsAreSaved) {
  Excel();
  SlowFolder& folder = SlowFolder::Install(DataFolder());
  folder.Hold();

  const bool answered = AnswersTheFirstSelection();
  std::jthread second_change([this] {
    web.Post("/setconfig", R"({"addr":"server[*new*]","value":{"name":"second","ip":"h"}})");
  });
  EXPECT_TRUE(answered);
  EXPECT_TRUE(Eventually([&] { return folder.Waiting() > 0; }));

  folder.Release();
  begun_.join();
  second_change.join();
  EXPECT_TRUE(Eventually([&] { return folder.Waiting() == 0; }));
  EXPECT_THAT(SavedSettings(), testing::HasSubstr(R"("activeserver":"second")"));
  PrintReturns("the first selection while the settings folder holds each write", took_,
               IdleReturn());
}

// The save fails while another program holds the file, and says so as any save does.
TEST_F(FirstCallOnASlowDisk, IsAnsweredWhileTheSettingsFileIsHeld) {
  Excel();
  {
    const FileHandle held = BlockSaves(SettingsPath());
    EXPECT_TRUE(AnswersTheFirstSelection());
    EXPECT_TRUE(Eventually([&] { return web.Errors().size() == 1; }));
    EXPECT_THAT(web.Errors().begin()->first, testing::StartsWith("Unable to save "));
  }
  begun_.join();
  EXPECT_EQ(web.SetConfig("system.autocache", "0"), 200);
  EXPECT_THAT(SavedSettings(), testing::HasSubstr(R"("activeserver":"main")"));
  PrintReturns("the first selection while config.json is held", took_, IdleReturn());
}

}  // namespace
}  // namespace quorvanta::test
