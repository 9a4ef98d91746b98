// The number that a text begins with, as atoi and atof read it: white space, a sign, digits, and 0
// when there are none. Unlike those, they need no terminator and ignore the locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvanta {

// A number out of range gives the nearest one in range.
int32_t LeadingInt(std::string_view text);
int64_t LeadingInt64(std::string_view text);

// Never NaN or infinite: a text that names one, or a number out of range, gives 0.
double LeadingDouble(std::string_view text);

// The integer part of a number that is not NaN, or the nearest integer in range.
int32_t TruncatedInt(double number);

}  // namespace quorvanta
