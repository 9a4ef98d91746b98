// What selections cost in time and memory. The bounds are wide: they tell an index from a scan, and
// sleeping from spinning, on a machine that is busy with other things.
#include <bit>
#include <chrono>

#include "tests/e2e/selection_fixture.h"
#include "tests/support/footprint.h"

namespace quorvanta::test {
namespace {

using Seconds = std::chrono::duration<double>;

// How many times slower the large case may be than the small one. Both are timed in the same test
// on the same machine, so no absolute time is assumed.
constexpr double kMostSlowdown = 5;

// Adds kernel and user time over all threads of this process. A FILETIME counts units of 100
// nanoseconds, ten million to the second, in two 32-bit halves with the low one first, which is
// the layout of a little-endian 64-bit integer.
Seconds ProcessorTime() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  using Ticks = std::chrono::duration<uint64_t, std::ratio<1, 10'000'000>>;
  return Ticks(std::bit_cast<uint64_t>(kernel) + std::bit_cast<uint64_t>(user));
}

class SelectionCost : public SelectionFixture {
 protected:
  // The fastest of several runs is the one that was least disturbed.
  double SecondsFor(const Formula& formula) {
    // Starting from the maximum lets the first run replace it.
    Seconds best = Seconds::max();
    for (int run = 0; run < 20; ++run) {
      const auto start = std::chrono::steady_clock::now();
      // The result is the time of 50 calls, not of one, so it is only meant for comparison with
      // other results of this method.
      for (int call = 0; call < 50; ++call) Excel().Begin(formula)->Wait();
      best = std::min<Seconds>(best, std::chrono::steady_clock::now() - start);
    }
    return best.count();
  }
};

TEST_F(SelectionCost, AKeyIsFoundAsFastInALargeTable) {
  constexpr int kLast = 50'000;
  DataServer large_server({.products = kLast});
  WriteProfile("warehouse", {{large_server.Url()}});
  const std::string small = Load("products");
  const std::string large = Load(Selection({"products", "", "", "warehouse"}));

  // The key is in the last row, so a scan from the top would pass all 50,000 rows, far beyond the
  // allowed factor of 5.
  const Formula by_number = Value(large, "pid", std::to_string(kLast), "id");
  const Formula by_text = Value(large, "pid", SampleDescription(kLast), "description");
  // The timing discards its answers, so they are checked here first; a quick wrong answer would
  // otherwise pass.
  ExpectAnswers({{by_number, kLast}, {by_text, kLast}});

  const double limit = kMostSlowdown * SecondsFor(Value(small, "pid", "1", "id"));
  EXPECT_LT(SecondsFor(by_number), limit);
  EXPECT_LT(SecondsFor(by_text), limit);
}

TEST_F(SelectionCost, ACellFindsItsSelectionAsFastAmongMany) {
  // Measured while this is the only selection, before the others are added.
  const double limit = kMostSlowdown * SecondsFor(Selection({"test"}));
  std::vector<Formula> cells;
  // Rows start at 2 because the formula timed above is in row 1. This adds 19,998 selections.
  for (int32_t row = 2; row < 20'000; ++row) cells.push_back(Selection({"test"}, {row}));
  Excel().Calculate(cells, 1);
  // The first and the last cell are both timed, so a search from either end would show.
  EXPECT_LT(SecondsFor(cells.front()), limit);
  EXPECT_LT(SecondsFor(cells.back()), limit);
}

TEST_F(SelectionCost, WaitingTakesNoProcessorTime) {
  // Without a reply the call below has to wait for as long as the measurement takes.
  server.Hold();
  const auto call = Excel().Begin(Bulk(TextOf(Selection({"products"})), "1", "pid,price"));
  ASSERT_TRUE(Eventually([&] { return server.RequestCount() == 1; }));

  constexpr Milliseconds kWait{1500};
  const Seconds before = ProcessorTime();
  SleepFor(kWait);
  // Less than a tenth of 1.5 seconds, so under 0.15 seconds of processor time. One thread that
  // spins would come close to the full 1.5.
  EXPECT_LT((ProcessorTime() - before) / kWait, 0.1);

  server.Release();
  // The right answer after the release shows that the call was indeed waiting and had not failed
  // early.
  EXPECT_EQ(call->Wait(), CellValue(Rows{{1, SamplePrice(1)}}));
}

TEST_F(SelectionCost, TheMemoryOfAReplacedSelectionComesBack) {
  // Each description is padded to 400,000 characters, which makes 40,000,000 bytes for 100
  // products.
  constexpr size_t kTableBytes = 40'000'000;
  server.Execute("update products set description = printf('%400000d', pid)");
  // Opens the add-in and completes a load before the first measurement, so that memory taken once
  // at the start is not counted as the table's.
  Load("customers");
  const size_t before = WorkingSetBytes();

  const std::string products = Load(Selection({"products"}));
  Calculate(Bulk(products, "1", "price"));
  EXPECT_GT(WorkingSetBytes(), before + kTableBytes / 2);

  // This formula is in the same cell as the products selection and so replaces it. The memory may
  // come back some time after the call returns, hence the repeated check.
  Calculate(Selection({"test"}));
  EXPECT_TRUE(Eventually([&] { return WorkingSetBytes() < before + kTableBytes / 4; }));
}

}  // namespace
}  // namespace quorvanta::test
