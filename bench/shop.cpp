/*
 * Asks the add-in questions and checks or awaits the answers, so that calls timed afterwards do
 * not include the first fetch.
 */
#include "bench/shop.h"

#include <stdexcept>

#include "foundation/text/code_page.h"
#include "tests/support/sample_shop.h"
#include "tests/support/waiting.h"

namespace quorvanta::bench {

CellValue Itself(int number) { return number; }
CellValue DescriptionOf(int pid) { return WidenBytes(test::SampleDescription(pid)); }

std::string LoadedSelection(const Shop& shop, const char* field, const char* index_type,
                            CellValue (*answer_to)(int)) {
  std::string selection = shop.addin.Select("products");
  // Row 1 and key 1 both stand for product 1, so one expected answer serves either index type.
  Expect(shop.addin.Value(selection, field, "1", index_type), answer_to(1));
  return selection;
}

void FillResultCache(const Shop& shop) {
  for (int number = 1; number <= kFewRows; ++number) {
    Expect(shop.addin.Pinboard(kCachedPinboard, std::to_string(number).c_str()), number);
  }
}

void AwaitAutoCache(Shop& shop) {
  // Incremented before use: with 1,000 products the first question is about 1001. Each try needs a
  // new number, since a repeated one could come from the result cache and look like the loaded
  // table.
  int unknown_pid = shop.products;
  const bool loaded = test::Eventually([&] {
    const int asked = shop.server.RequestCount(kAutoCachedPinboard);
    shop.addin.Pinboard(kAutoCachedPinboard, std::to_string(++unknown_pid).c_str()).Answer();
    // An unchanged count means that the add-in answered without the server.
    return shop.server.RequestCount(kAutoCachedPinboard) == asked;
  });
  if (!loaded) throw std::runtime_error("the auto-cache did not load");
}

}  // namespace quorvanta::bench
