/*
 * Finds which of the pinboards with special handling a name stands for, by comparing it with each
 * entry of a short table.
 */
#include "addin/pinboard/known_pinboard.h"

#include <algorithm>
#include <utility>

#include "foundation/text/ascii.h"

namespace quorvanta {

KnownPinboard KnownPinboardOf(std::string_view name) {
  constexpr std::pair<std::string_view, KnownPinboard> kNames[] = {
      {"product.description", KnownPinboard::ProductDescription},
      {"department.description", KnownPinboard::DepartmentDescription},
      {"product.onhand", KnownPinboard::ProductOnHand},
      {"product.reorderlevel", KnownPinboard::ProductReorderLevel},
      {"product.currentcost", KnownPinboard::ProductCurrentCost},
  };
  const auto known = std::ranges::find_if(
      kNames, [name](const auto& entry) { return EqualsNoCase(entry.first, name); });
  // The whole name must match, whatever its case: "Product.OnHand" gives ProductOnHand, while
  // "product.onhand.all" gives Other.
  return known == std::end(kNames) ? KnownPinboard::Other : known->second;
}

}  // namespace quorvanta
