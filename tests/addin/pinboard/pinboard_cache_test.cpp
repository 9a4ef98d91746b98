#include "addin/pinboard/pinboard_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/support/cell_value.h"
#include "tests/support/footprint.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

CellValue Found(const PinboardCache& cache, const PinboardQuery& query) {
  const ResultBlock answer = cache.Find(query);
  return answer ? CellValue::From(*answer) : CellValue();
}

// The e2e tests show which queries are the same; this shows what is kept for them.
TEST(PinboardCache, KeepsTheFirstAnswerOfEveryQuery) {
  PinboardCache cache;
  const PinboardQuery asked{"product.description", {"12"}};
  EXPECT_EQ(Found(cache, asked), CellValue());

  cache.Store(asked, 7.0);
  EXPECT_EQ(Found(cache, asked), 7.0);
  cache.Store(asked, L"seven");
  cache.Store(asked, 8.0);
  EXPECT_EQ(Found(cache, asked), 7.0);
  EXPECT_EQ(Found(cache, {"product.description", {"12"}, "", "1"}), CellValue());

  // Many more queries than the cache first has room for, with texts too long to sit in a string.
  constexpr int kQueries = 5000;
  const auto nth = [](int i) { return std::to_string(i) + std::string(20, 'x'); };
  for (int i = 0; i < kQueries; ++i) cache.Store({"product.description", {nth(i)}}, i * 1.0);
  for (int i = 0; i < kQueries; ++i) {
    ASSERT_EQ(Found(cache, {"product.description", {nth(i)}}), i * 1.0);
  }
  EXPECT_EQ(Found(cache, asked), 7.0);
}

// Each of many cells that asked one question before its first answer came stores an answer too.
TEST(PinboardCache, LaterAnswersHoldNoMemory) {
  PinboardCache cache;
  const PinboardQuery asked{"echo", {"1"}};
  const std::wstring text(3000, 'a');
  cache.Store(asked, text);

  const size_t before = MeasureFootprint().heap_bytes;
  for (int cell = 0; cell < 1000; ++cell) cache.Store(asked, text);
  EXPECT_LT(MeasureFootprint().heap_bytes, before + 100'000);
  EXPECT_EQ(Found(cache, asked), text);
}

// A reader may hold the answer while other cells store theirs.
TEST(PinboardCache, AnAnswerIsReadWholeWhileLaterOnesAreStored) {
  PinboardCache cache;
  const PinboardQuery asked{"echo", {"1"}};
  const std::wstring texts[] = {std::wstring(100, 'a'), std::wstring(100, 'b')};
  cache.Store(asked, texts[0]);

  std::atomic<bool> storing = true;
  RunOnThreads(4, [&](int thread) {
    if (thread == 0) {
      for (int i = 1; i <= 2000; ++i) cache.Store(asked, texts[i % 2]);
      storing = false;
      return;
    }
    while (storing) ASSERT_EQ(Found(cache, asked), texts[0]);
  });
  EXPECT_EQ(Found(cache, asked), texts[0]);
}

}  // namespace
}  // namespace quorvanta::test
