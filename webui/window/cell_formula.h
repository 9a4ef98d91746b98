// The formula of a cell. Users know formulas in A1 style, while Excel hands them over and takes
// them in R1C1 style. Excel's thread only, inside a command.
#pragma once

#include <string>
#include <string_view>

#include "addin/excel/xloper.h"

namespace quorvanta {

// In A1 style. A cell without a formula gives what was typed into it.
std::wstring ReadCellFormula(const XLOPER12& cell);

// Enters a formula in A1 style. One that is too long, or that Excel does not understand, leaves the
// cell as it is.
void WriteCellFormula(const XLOPER12& cell, std::wstring_view formula);

}  // namespace quorvanta
