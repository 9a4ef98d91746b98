#include "addin/pinboard/product_rows.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "addin/excel/xloper.h"

namespace quorvanta {
namespace {

constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

std::wstring TextOfProduct(int32_t product) { return L"product " + std::to_wstring(product); }

// Ids as servers send them: in a run with gaps, which are placed by id, and scattered, which are
// hashed. A product that comes again keeps its first fact, even an empty one.
TEST(ProductRows, FindTheFirstFactOfEveryProductAndNoOthers) {
  std::vector<int32_t> run, scattered{0, -7, kLowest, kHighest};
  for (int32_t i = 1; i <= 5000; ++i) {
    if (i % 3 != 0) run.push_back(i - 100);
    scattered.push_back(i * 64);
  }

  for (const std::vector<int32_t>& ids : {run, scattered}) {
    ProductRows texts, numbers;
    texts.Reserve(ids.size());
    for (const int32_t id : ids) {
      texts.Add(id, id == ids[2] ? L"" : TextOfProduct(id));
      numbers.Add(id, id / 4.0);
    }
    texts.Add(ids[1], L"a later row");
    texts.Add(ids[2], L"a later row");
    numbers.Add(ids[1], 0.5);
    texts.Seal();
    numbers.Seal();

    ASSERT_EQ(texts.size(), ids.size());
    const std::set<int32_t> known(ids.begin(), ids.end());
    for (const int32_t id : ids) {
      ASSERT_EQ(texts.TextOf(id), id == ids[2] ? L"" : TextOfProduct(id));
      ASSERT_EQ(numbers.NumberOf(id), id / 4.0);
      for (const int32_t neighbour : {id - 1, id + 1}) {
        ASSERT_TRUE(known.contains(neighbour) || texts.TextOf(neighbour).empty()) << neighbour;
      }
    }
    for (const int32_t beyond : {kLowest, kHighest, 0}) {
      EXPECT_TRUE(known.contains(beyond) || numbers.NumberOf(beyond) == 0) << beyond;
    }
  }
}

TEST(ProductRows, AnEmptyTableAnswersNothingAndALongTextIsCutToWhatACellHolds) {
  ProductRows rows, none;
  rows.Add(5, std::wstring(kMaxExcelTextLength + 10, L'x'));
  rows.Add(6, L"after");
  rows.Seal();
  none.Seal();
  EXPECT_EQ(rows.TextOf(5), std::wstring(kMaxExcelTextLength, L'x'));
  EXPECT_EQ(rows.TextOf(6), L"after");
  EXPECT_EQ(rows.TextOf(4), L"");
  EXPECT_EQ(none.TextOf(5), L"");
  EXPECT_EQ(ProductRows().NumberOf(0), 0);
}

}  // namespace
}  // namespace quorvanta
