#pragma once

#include <string>
#include <variant>

#include "addin/excel/results.h"

namespace quorvanta {

// An answer as the caches keep it.
using CachedValue = std::variant<double, std::wstring>;

inline ResultBlock ResultOf(const CachedValue& value) {
  const double* const number = std::get_if<double>(&value);
  return number ? NumberResult(*number) : TextResult(std::get<std::wstring>(value));
}

}  // namespace quorvanta
