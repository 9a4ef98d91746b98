// The result pools, taken from and given back to by more threads than there are stripes, and given
// back on other threads than took them, as when a worker's answer is freed on a calculation thread.
#include "addin/excel/result_pools.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "addin/excel/results.h"
#include "foundation/sync/thread_stripe.h"
#include "tests/races/races.h"

namespace quorvanta {
namespace {

constexpr int kRounds = 300;

std::wstring TextOfThread(int thread, int index) {
  return std::to_wstring(thread) + L':' + std::to_wstring(index);
}

// A piece handed to two threads at once shows as another thread's text, or to the sanitizer as two
// writes. Two or three threads share each shard; holding few blocks at a time, they pass its own
// pieces back and forth, and holding many, they take blocks from its heap.
TEST(ResultPoolsRaces, ThreadsThatShareShardsEachGetPiecesOfTheirOwn) {
  constexpr int kThreads = 2 * kThreadStripes + 16;
  constexpr int kMostHeld = 20;  // More than a shard's own pieces.
  test::RunTogether(kThreads, [](int thread) {
    for (int round = 0; round < kRounds; ++round) {
      std::vector<ResultBlock> held;
      const int count = 1 + round % kMostHeld;
      for (int i = 0; i < count; ++i) held.push_back(TextResult(TextOfThread(thread, i)));
      for (int i = 0; i < count; ++i) ASSERT_EQ(TextOf(*held[i]), TextOfThread(thread, i));
    }
  });
}

// Half the threads make answers and half free them, through a queue that the hand-off is ordered
// by, as Excel orders it.
TEST(ResultPoolsRaces, PiecesGivenBackOnAnotherThreadAreTakenAgainWhole) {
  constexpr int kPairs = 4;
  std::mutex lock;
  std::deque<std::pair<std::wstring, ResultBlock>> handed;
  test::RunTogether(2 * kPairs, [&](int thread) {
    if (thread < kPairs) {
      for (int round = 0; round < kRounds; ++round) {
        std::wstring text = TextOfThread(thread, round);
        ResultBlock block = round % 3 == 0 ? NumberResult(round) : TextResult(text);
        if (round % 3 == 0) text.clear();
        const std::scoped_lock handing(lock);
        handed.emplace_back(std::move(text), std::move(block));
      }
      return;
    }
    for (int taken = 0; taken < kRounds;) {
      std::pair<std::wstring, ResultBlock> answer;
      {
        const std::scoped_lock taking(lock);
        if (handed.empty()) continue;
        answer = std::move(handed.front());
        handed.pop_front();
      }
      ++taken;
      ASSERT_EQ(TextOf(*answer.second), answer.first);
      // Blocks and texts this thread takes now are those the makers' pools gave up.
      ASSERT_EQ(TextOf(*TextResult(L"x")), L"x");
    }
  });
}

}  // namespace
}  // namespace quorvanta
