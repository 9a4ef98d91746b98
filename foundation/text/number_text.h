// The number that a text begins with, as atoi and atof read it: white space, a sign, digits, and 0
// when there are none. Unlike those, they need no terminator and ignore the locale.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>

namespace quorvanta {

// A number out of range gives the nearest one in range.
int32_t LeadingInt(std::string_view text);
int64_t LeadingInt64(std::string_view text);

// Never NaN or infinite: a text that names one, or a number out of range, gives 0.
double LeadingDouble(std::string_view text);

// The integer part of a number, or the nearest integer in range. NaN gives 0.
template <std::integral Integer = int32_t>
Integer TruncatedInt(double number) {
  using Limits = std::numeric_limits<Integer>;
  if (number >= static_cast<double>(Limits::max())) return Limits::max();
  if (number <= static_cast<double>(Limits::min())) return Limits::min();
  return std::isnan(number) ? 0 : static_cast<Integer>(number);
}

}  // namespace quorvanta
