// What ./dev demo shows: a small sheet with all five functions, calculated by the built add-in
// against the sample shop. Fails when a cell shows an error.

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/text/code_page.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {
namespace {

constexpr int kFormulaWidth = 62;
constexpr int kArrayColumnWidth = 20;

// A cell further up in column A.
struct CellA {
  int row;
};

struct Argument {
  Argument(const char* text) : written('"' + std::string(text) + '"'), passed(text) {}
  Argument(int number) : written(std::to_string(number)), passed(written) {}
  Argument(CellA cell) : written('A' + std::to_string(cell.row)), referred_row(cell.row) {}

  std::string written;
  std::string passed;
  int referred_row = 0;
};

struct SheetRow {
  const wchar_t* function;
  std::vector<Argument> arguments;
};

// Column A, from row 1.
std::vector<SheetRow> Sheet() {
  return {
      {L"QuorvantaDataSelection", {"products"}},
      {L"QuorvantaDataSelection", {"products sold today"}},
      {L"QuorvantaValue", {CellA{1}, "description", 3}},
      {L"QuorvantaValue", {CellA{1}, "price", 42, "pid"}},
      {L"QuorvantaValue", {CellA{1}, "count", "", "meta"}},
      {L"Pinboard", {"product.description", 42}},
      {L"Pinboard", {"product.onhand", 42, 1}},
      {L"Pinboard", {"sales.today.revenue"}},
      {L"QuorvantaDataSelectionEdit", {"differences", "", "", "", "", CellA{1}, CellA{2}}},
      {L"QuorvantaBulkValue", {CellA{2}, 5, "description,linecount,netrevenue"}},
  };
}

// From the top down, as Excel would, since cells refer only upwards.
std::vector<CellValue> Calculate(StandInExcel& excel, const std::vector<SheetRow>& sheet) {
  std::vector<CellValue> values;
  for (const auto& [function, arguments] : sheet) {
    Formula formula{.function = function, .cell = {.row = static_cast<int32_t>(values.size()) + 1}};
    for (const Argument& argument : arguments) {
      formula.arguments.push_back(argument.referred_row
                                      ? values.at(argument.referred_row - 1).AsArgument()
                                      : argument.passed);
    }
    values.push_back(excel.Begin(formula)->Wait());
  }
  excel.EndCalculation();
  return values;
}

std::string FormulaText(const SheetRow& row) {
  std::string text = '=' + WideToUtf8(row.function);
  char separator = '(';
  for (const Argument& argument : row.arguments) {
    text += std::exchange(separator, ',') + argument.written;
  }
  return text + ')';
}

void PrintArray(const CellValue::Rows& rows) {
  for (const std::vector<CellValue>& row : rows) {
    std::printf("\n%8s", "");
    for (const CellValue& cell : row) {
      std::printf("%-*s", kArrayColumnWidth, WideToUtf8(cell.Text()).c_str());
    }
  }
}

void Print(const std::vector<SheetRow>& sheet, const std::vector<CellValue>& values) {
  for (size_t row = 0; row < sheet.size(); ++row) {
    std::printf("\nA%-3zu%-*s", row + 1, kFormulaWidth, FormulaText(sheet[row]).c_str());
    if (const auto* array = std::get_if<CellValue::Rows>(&values[row].held)) {
      PrintArray(*array);
    } else {
      std::printf(" %s", WideToUtf8(values[row].Text()).c_str());
    }
  }
  std::printf("\n\n");
}

bool ShowsError(const CellValue& value) {
  const std::wstring text = value.Text();
  return text.find(L'#') != std::wstring::npos || text.starts_with(L"ERROR.");
}

int RunDemo() {
  EnterNewScratchFolder();
  const DataServer server({.user = "demo", .password = "demo", .tls = Tls::Trusted});
  WriteProfile("Sample shop", {{server.Url(), "demo", "demo"}});
  StandInExcel excel;

  // A selection's cell shows how many rows came only from the next calculation on.
  const std::vector<SheetRow> sheet = Sheet();
  Calculate(excel, sheet);
  const std::vector<CellValue> values = Calculate(excel, sheet);
  Print(sheet, values);

  const std::vector<std::string> faults = excel.TakeFaults();
  for (const std::string& fault : faults) std::printf("The add-in %s\n", fault.c_str());
  return faults.empty() && std::ranges::none_of(values, ShowsError) ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace quorvanta::test

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // The terminal that reads this is not a Windows one.
  return quorvanta::test::RunDemo();
}
