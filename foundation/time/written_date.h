// The date parser's last resort: dates as people write them. The texts are in lower case.
#pragma once

#include <optional>
#include <string_view>

#include "foundation/system/win32.h"

namespace quorvanta {

// 1 to 12 for a month's English name or its first three letters.
std::optional<int> MonthNamed(std::string_view word);

// "5 march 2024", "march 5, 2024 10:15", "5-mar", "5,3,2024". A missing day is the first.
std::optional<SYSTEMTIME> ParseWrittenDate(std::string_view text, int current_year);

}  // namespace quorvanta
