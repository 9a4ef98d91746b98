#pragma once

#include <cstdint>
#include <string_view>

namespace quorvanta {

// The pinboards about one product or department, whose id is their first parameter. The caches
// answer them without asking, when they can.
enum class KnownPinboard : uint8_t {
  Other,
  ProductDescription,
  DepartmentDescription,
  ProductOnHand,
  ProductReorderLevel,
  ProductCurrentCost,
};

// By the name, without regard to case.
KnownPinboard KnownPinboardOf(std::string_view name);

constexpr bool AnswersText(KnownPinboard known) {
  return known == KnownPinboard::ProductDescription ||
         known == KnownPinboard::DepartmentDescription;
}

}  // namespace quorvanta
