#include "foundation/text/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

// from_chars takes neither white space nor a plus sign.
std::string_view WithoutLeadIn(std::string_view text) {
  text = TrimmedLeft(text);
  return text.starts_with('+') && !text.starts_with("+-") ? text.substr(1) : text;
}

template <typename Integer>
Integer LeadingInteger(std::string_view text) {
  text = WithoutLeadIn(text);
  Integer number = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), number).ec ==
      std::errc::result_out_of_range) {
    using Limits = std::numeric_limits<Integer>;
    return text.starts_with('-') ? Limits::min() : Limits::max();
  }
  return number;
}

}  // namespace

int32_t LeadingInt(std::string_view text) { return LeadingInteger<int32_t>(text); }

int64_t LeadingInt64(std::string_view text) { return LeadingInteger<int64_t>(text); }

double LeadingDouble(std::string_view text) {
  text = WithoutLeadIn(text);
  double number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return std::isfinite(number) ? number : 0;
}

}  // namespace quorvanta
