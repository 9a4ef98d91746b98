#include "addin/pinboard/product_rows.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "addin/excel/xloper.h"

namespace quorvanta {
namespace {

constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

std::wstring TextOfProduct(int32_t product) { return L"product " + std::to_wstring(product); }

// The text as UTF-16, whether the table gives its bytes or its units.
std::wstring TextIn(const ProductRows& rows, int32_t product) {
  return rows.ReadText(product, [](auto text) {
    std::wstring wide;
    for (const auto unit : text) {
      wide += static_cast<wchar_t>(static_cast<std::make_unsigned_t<decltype(unit)>>(unit));
    }
    return wide;
  });
}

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
      ASSERT_EQ(TextIn(texts, id), id == ids[2] ? L"" : TextOfProduct(id));
      ASSERT_EQ(numbers.NumberOf(id), id / 4.0);
      for (const int32_t neighbour : {id - 1, id + 1}) {
        ASSERT_TRUE(known.contains(neighbour) || TextIn(texts, neighbour).empty()) << neighbour;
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
  EXPECT_EQ(TextIn(rows, 5), std::wstring(kMaxExcelTextLength, L'x'));
  EXPECT_EQ(TextIn(rows, 6), L"after");
  EXPECT_EQ(TextIn(rows, 4), L"");
  EXPECT_EQ(TextIn(none, 5), L"");
  EXPECT_EQ(ProductRows().NumberOf(0), 0);
}

// Texts short enough for a cell of their own, and those that lie elsewhere: longer, or with a
// character beyond a byte.
TEST(ProductRows, KeepsEveryCharacterOfTextsInCellsAndElsewhere) {
  const std::wstring texts[] = {L"Caf\u00e9 cr\u00e8me",
                                std::wstring(31, L'\u00ff'),
                                std::wstring(32, L'y'),
                                L"\u20ac 5",
                                L"",
                                L"z"};
  ProductRows rows, mixed;
  for (int32_t id = 1; const std::wstring& text : texts) rows.Add(id++, text);
  mixed.Add(1, texts[0]);
  mixed.Add(2, 2.5);
  rows.Seal();
  mixed.Seal();
  for (int32_t id = 1; const std::wstring& text : texts) EXPECT_EQ(TextIn(rows, id++), text);
  EXPECT_EQ(TextIn(rows, 0), L"");
  EXPECT_EQ(TextIn(rows, 7), L"");
  EXPECT_EQ(TextIn(mixed, 1), texts[0]);
  EXPECT_EQ(mixed.NumberOf(2), 2.5);
}

}  // namespace
}  // namespace quorvanta
