// As much of Excel's formula language as the stand-in sheet needs.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvanta::test {

// Counted from 1.
struct CellPosition {
  int32_t row = 1;
  int32_t column = 1;
  auto operator<=>(const CellPosition&) const = default;
};

// "B5" or "$B$5", and "R5C2". Nothing for any other text, or for a cell beyond the sheet.
std::optional<CellPosition> ParseA1(const std::wstring& text);
std::optional<CellPosition> ParseR1C1(const std::wstring& text);

// The formula that stands in `home`, with its references in the other style.
std::wstring ToR1C1Style(const std::wstring& formula, CellPosition home);
std::wstring ToA1Style(const std::wstring& formula, CellPosition home);

struct FormulaArgument {
  std::wstring text;  // Without the quotes around it, and with doubled ones made single.
  bool quoted = false;
};

// The arguments of =pinboard(...). Nothing when the formula is anything more or less than that.
std::optional<std::vector<FormulaArgument>> ParsePinboardCall(const std::wstring& formula);

}  // namespace quorvanta::test
