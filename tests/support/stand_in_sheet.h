#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/formula_text.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {

// The sheet in front, with the callbacks through which a command reads and changes it. The only
// formula that it can calculate is =pinboard(...), for which it calls the add-in. Cells are named
// and formulas are written in A1 style. Any thread may call it.
class StandInSheet {
 public:
  explicit StandInSheet(StandInExcel& excel);

  void SetValue(const std::wstring& cell, CellValue value);
  void SetFormula(const std::wstring& cell, std::wstring formula);

  // The active cell is A1 at first.
  void Select(const std::wstring& cell);

  // Empty for a cell without one.
  std::wstring FormulaOf(const std::wstring& cell);

  // A formula is calculated now.
  CellValue ValueOf(const std::wstring& cell);

  // In order, the formulas that the add-in has had evaluated.
  std::vector<std::wstring> Evaluated();

 private:
  using Arguments = StandInExcel::Arguments;

  struct Cell {
    CellValue value;
    std::wstring formula;
  };

  XLOPER12 ActiveCell(Arguments);
  XLOPER12 Indirect(Arguments arguments);
  XLOPER12 TextRef(Arguments arguments);
  XLOPER12 Coerce(Arguments arguments);
  XLOPER12 GetCell(Arguments arguments);
  XLOPER12 GetDocument(Arguments arguments);
  XLOPER12 GetFormula(Arguments arguments);
  XLOPER12 FormulaConvert(Arguments arguments);
  XLOPER12 EnterFormula(Arguments arguments);
  XLOPER12 Evaluate(Arguments arguments);

  Cell CellAt(CellPosition position);
  CellValue ValueAt(CellPosition position);
  CellValue Dereference(const XLOPER12& argument);
  CellValue Calculate(const std::wstring& formula, CellPosition home);
  XLOPER12 Lend(const CellValue& value);
  XLOPER12 LendReference(CellPosition position);

  StandInExcel& excel_;
  SlimLock lock_;  // Guards all below.
  std::map<CellPosition, Cell> cells_;
  CellPosition active_;
  std::vector<std::wstring> evaluated_;
};

}  // namespace quorvanta::test
