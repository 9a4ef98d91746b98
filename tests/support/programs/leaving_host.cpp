// A host that leaves in the middle of a calculation. It starts requests of every kind, and once the
// file "leave" is in the current directory it frees the add-in and returns from main.

#include <filesystem>
#include <string>

#include "tests/support/stand_in_excel.h"

using namespace quorvanta::test;

int main() {
  constexpr int kMorePinboardsThanWorkers = 50;
  StandInExcel excel;

  for (int i = 1; i <= kMorePinboardsThanWorkers; ++i) {
    excel.Begin({L"Pinboard", {"product.description", std::to_string(i)}});
  }
  const std::string products =
      excel.Begin({L"QuorvantaDataSelection", {"products"}})->Wait().AsArgument();
  const auto value = excel.Begin({L"QuorvantaValue", {products, "description", "1"}});
  const auto block = excel.Begin({L"QuorvantaBulkValue", {products, "10", "description"}});

  const bool told_to_leave = Eventually([] { return std::filesystem::exists("leave"); });
  const bool in_flight = !value->Answer() && !block->Answer();
  excel.Unload();
  return told_to_leave && in_flight ? EXIT_SUCCESS : EXIT_FAILURE;
}
