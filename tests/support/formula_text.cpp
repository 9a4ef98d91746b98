#include "tests/support/formula_text.h"

#include <cwctype>
#include <functional>
#include <regex>

namespace quorvanta::test {
namespace {

constexpr int32_t kRows = 1'048'576;
constexpr int32_t kColumns = 16'384;
constexpr int kLetters = 26;

constexpr wchar_t kA1[] = LR"((\$?)([A-Z]{1,3})(\$?)(\d{1,7}))";
constexpr wchar_t kR1C1[] = LR"(R(\d{1,7}|\[-?\d+\]|)C(\d{1,5}|\[-?\d+\]|))";

bool Matches(const std::wstring& text, const wchar_t* pattern, std::wsmatch& parts) {
  return std::regex_match(text, parts, std::wregex(pattern, std::regex::icase));
}

std::optional<CellPosition> OnSheet(int32_t row, int32_t column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return std::nullopt;
  return CellPosition{row, column};
}

int32_t ColumnNumber(const std::wstring& letters) {
  int32_t number = 0;
  for (const wchar_t letter : letters)
    number = number * kLetters + std::towupper(letter) - L'A' + 1;
  return number;
}

std::wstring ColumnLetters(int32_t number) {
  if (number < 1) return {};
  return ColumnLetters((number - 1) / kLetters) + wchar_t(L'A' + (number - 1) % kLetters);
}

// What follows the R or the C.
std::wstring WriteAxis(int32_t at, bool fixed, int32_t home) {
  if (fixed) return std::to_wstring(at);
  return at == home ? L"" : L'[' + std::to_wstring(at - home) + L']';
}

struct Axis {
  int32_t at;
  const wchar_t* dollar;
};

Axis ReadAxis(const std::wstring& text, int32_t home) {
  if (text.empty()) return {home, L""};
  if (text[0] == L'[') return {home + std::stoi(text.substr(1)), L""};
  return {std::stoi(text), L"$"};
}

// Rewrites each word outside quotes that matches the pattern.
std::wstring RewriteWords(const std::wstring& formula, const wchar_t* pattern,
                          const std::function<std::wstring(const std::wsmatch&)>& rewrite) {
  const std::wregex token(LR"("[^"]*"|(?:[\w$.]|\[-?\d+\])+|[\s\S])");
  std::wstring rewritten;
  for (std::wsregex_iterator at(formula.begin(), formula.end(), token), end; at != end; ++at) {
    const std::wstring word = at->str();
    std::wsmatch parts;
    rewritten += Matches(word, pattern, parts) ? rewrite(parts) : word;
  }
  return rewritten;
}

}  // namespace

std::optional<CellPosition> ParseA1(const std::wstring& text) {
  std::wsmatch parts;
  if (!Matches(text, kA1, parts)) return std::nullopt;
  return OnSheet(std::stoi(parts[4]), ColumnNumber(parts[2]));
}

std::optional<CellPosition> ParseR1C1(const std::wstring& text) {
  std::wsmatch parts;
  if (!Matches(text, LR"(R(\d{1,7})C(\d{1,5}))", parts)) return std::nullopt;
  return OnSheet(std::stoi(parts[1]), std::stoi(parts[2]));
}

std::wstring ToR1C1Style(const std::wstring& formula, CellPosition home) {
  return RewriteWords(formula, kA1, [&](const std::wsmatch& parts) {
    return L'R' + WriteAxis(std::stoi(parts[4]), parts.length(3) != 0, home.row) + L'C' +
           WriteAxis(ColumnNumber(parts[2]), parts.length(1) != 0, home.column);
  });
}

std::wstring ToA1Style(const std::wstring& formula, CellPosition home) {
  return RewriteWords(formula, kR1C1, [&](const std::wsmatch& parts) {
    const Axis row = ReadAxis(parts[1], home.row);
    const Axis column = ReadAxis(parts[2], home.column);
    return column.dollar + ColumnLetters(column.at) + row.dollar + std::to_wstring(row.at);
  });
}

std::optional<std::vector<FormulaArgument>> ParsePinboardCall(const std::wstring& formula) {
  std::wsmatch parts;
  if (!Matches(formula, LR"(=pinboard\(([\s\S]*)\))", parts)) return std::nullopt;

  // Each argument is a text in quotes or a bare word, and ends at a comma.
  const std::wregex argument(LR"re((?:"((?:[^"]|"")*)"|([-\w$.]*)),)re");
  std::vector<FormulaArgument> arguments;
  for (std::wstring rest = parts.str(1) + L','; !rest.empty(); rest = parts.suffix()) {
    if (!std::regex_search(rest, parts, argument, std::regex_constants::match_continuous)) {
      return std::nullopt;
    }
    const std::wstring text = std::regex_replace(parts.str(1), std::wregex(L"\"\""), L"\"");
    arguments.push_back({text + parts.str(2), parts[1].matched});
  }
  return arguments;
}

}  // namespace quorvanta::test
