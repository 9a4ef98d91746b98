// The failures that a user should see, as the log page shows them: each message once, with how
// often it happened and in which cells. Any thread may call these. Messages may be ANSI or UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "addin/excel/calling_cell.h"

namespace quorvanta {

// Further cells are counted but not listed.
inline constexpr size_t kMaxCellsPerError = 200;

void ExcelErrors_Add(std::string_view message);

// A caller that is not a single cell is counted but not listed.
void ExcelErrors_AddForCell(std::string_view message, const CallingCell& caller);

// {"data":{"errors":[{"msg":...,"cnt":...,"cells":[...]}]}}, in the order of first occurrence.
std::string ExcelErrors_ToJson();

}  // namespace quorvanta
