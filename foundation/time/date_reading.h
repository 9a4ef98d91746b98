// What the rules of the date parser share. Their texts are in lower case.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "foundation/system/win32.h"

namespace quorvanta {

struct TypedDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct TypedClock {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// Nothing when a number does not fit its field, where it would turn into another.
std::optional<SYSTEMTIME> TimeFrom(const TypedDate& date, const TypedClock& clock = {});

// Each of these takes what it reads off the front of `text`.
std::string_view TakeDigits(std::string_view& text);
// At most `limit` numbers with `separator` between them. White space and signs are allowed.
std::vector<int> TakeNumbers(std::string_view& text, std::string_view separator, size_t limit);

// "h:m:s", or as much of it as is there.
TypedClock ReadClock(std::string_view text);
// The same, up to the first number that is out of range.
TypedClock ReadPlausibleClock(std::string_view text);

}  // namespace quorvanta
