#include "addin/pinboard/pinboard_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/support/cell_value.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

CellValue Found(const PinboardCache& cache, const PinboardQuery& query) {
  const ResultBlock answer = cache.Find(query);
  return answer ? CellValue::From(*answer) : CellValue();
}

// The e2e tests show which queries are the same; this shows what is kept for them.
TEST(PinboardCache, KeepsTheLatestAnswerOfEveryQuery) {
  PinboardCache cache;
  const PinboardQuery asked{"product.description", {"12"}};
  EXPECT_EQ(Found(cache, asked), CellValue());

  cache.Store(asked, 7.0);
  EXPECT_EQ(Found(cache, asked), 7.0);
  cache.Store(asked, L"seven");
  cache.Store(asked, 8.0);
  EXPECT_EQ(Found(cache, asked), 8.0);
  EXPECT_EQ(Found(cache, {"product.description", {"12"}, "", "1"}), CellValue());

  // Many more queries than the cache first has room for, with texts too long to sit in a string.
  constexpr int kQueries = 5000;
  const auto nth = [](int i) { return std::to_string(i) + std::string(20, 'x'); };
  for (int i = 0; i < kQueries; ++i) cache.Store({"product.description", {nth(i)}}, i * 1.0);
  for (int i = 0; i < kQueries; ++i) {
    ASSERT_EQ(Found(cache, {"product.description", {nth(i)}}), i * 1.0);
  }
  EXPECT_EQ(Found(cache, asked), 8.0);
}

// A reader may hold an answer while a worker replaces it.
TEST(PinboardCache, AnAnswerIsReadWholeWhileItIsReplaced) {
  PinboardCache cache;
  const PinboardQuery asked{"echo", {"1"}};
  const std::wstring texts[] = {std::wstring(100, 'a'), std::wstring(100, 'b')};
  cache.Store(asked, texts[0]);

  std::atomic<bool> replacing = true;
  RunOnThreads(4, [&](int thread) {
    if (thread == 0) {
      for (int i = 1; i <= 2000; ++i) cache.Store(asked, texts[i % 2]);
      replacing = false;
      return;
    }
    while (replacing) {
      const CellValue found = Found(cache, asked);
      ASSERT_TRUE(found == texts[0] || found == texts[1]);
    }
  });
  EXPECT_EQ(Found(cache, asked), texts[0]);
}

}  // namespace
}  // namespace quorvanta::test
