/*
 * Answers the add-in's Excel callbacks from a map of cells held in memory. Handlers registered
 * with the StandInExcel resolve their arguments to values or positions, and hand back results that
 * the same object lends. Positions count from 1 here but from 0 in Excel's references, and
 * PositionOf and LocalReference translate between the two. Formulas are kept in A1 style and
 * calculated each time a value is asked for, which may lead on to other cells. The lock covers
 * short looks at the shared state and is free again before a calculation starts.
 */
#include "tests/support/stand_in_sheet.h"

#include <algorithm>
#include <cwchar>

namespace quorvanta::test {
namespace {

// Takes the top left cell of the first area. Whatever is not an xltypeSRef is read as a list of
// areas, so the argument must be a reference of one kind or the other. B3 arrives as row 2 and
// column 1, and gives {3, 2}.
CellPosition PositionOf(const XLOPER12& reference) {
  const XLREF12& area = TypeOf(reference) == xltypeSRef ? reference.val.sref.ref
                                                        : reference.val.mref.lpmref->reftbl[0];
  return {area.rwFirst + 1, area.colFirst + 1};
}

// No cell, as when a name could not be parsed, becomes #REF!.
XLOPER12 LocalReference(std::optional<CellPosition> cell) {
  return cell ? CellOper(cell->row - 1, cell->column - 1) : ErrorOper(xlerrRef);
}

}  // namespace

StandInSheet::StandInSheet(StandInExcel& excel) : excel_(excel) {
  const std::pair<int, XLOPER12 (StandInSheet::*)(Arguments)> services[] = {
      {xlfActiveCell, &StandInSheet::ActiveCell},
      {xlfIndirect, &StandInSheet::Indirect},
      {xlfTextref, &StandInSheet::TextRef},
      {xlCoerce, &StandInSheet::Coerce},
      {xlfGetCell, &StandInSheet::GetCell},
      {xlfGetDocument, &StandInSheet::GetDocument},
      {xlfGetFormula, &StandInSheet::GetFormula},
      {xlfFormulaConvert | xlIntl, &StandInSheet::FormulaConvert},
      {xlcFormula | xlIntl, &StandInSheet::EnterFormula},
      {xlfEvaluate, &StandInSheet::Evaluate},
  };
  for (const auto& [function, method] : services) {
    // The handler keeps `this`, so the sheet must stay where it is for as long as Excel's
    // callbacks can arrive. It always reports success: what goes wrong in a method reaches the
    // caller as an error value in the result.
    excel.Serve(function, [this, method = method](Arguments arguments, XLOPER12& result) {
      result = (this->*method)(arguments);
      return xlretSuccess;
    });
  }
}

void StandInSheet::SetValue(const std::wstring& cell, CellValue value) {
  const ExclusiveLock hold(lock_);
  // The whole cell is replaced, so an earlier formula goes with it. A name that is not in A1 style
  // throws here, through value().
  cells_[ParseA1(cell).value()] = {.value = std::move(value)};
}

void StandInSheet::SetFormula(const std::wstring& cell, std::wstring formula) {
  const ExclusiveLock hold(lock_);
  cells_[ParseA1(cell).value()] = {.formula = std::move(formula)};
}

void StandInSheet::Select(const std::wstring& cell) {
  const ExclusiveLock hold(lock_);
  active_ = ParseA1(cell).value();
}

std::wstring StandInSheet::FormulaOf(const std::wstring& cell) {
  return CellAt(ParseA1(cell).value()).formula;
}

CellValue StandInSheet::ValueOf(const std::wstring& cell) { return ValueAt(ParseA1(cell).value()); }

std::vector<std::wstring> StandInSheet::Evaluated() {
  const SharedLock hold(lock_);
  return evaluated_;
}

XLOPER12 StandInSheet::ActiveCell(Arguments) {
  const SharedLock hold(lock_);
  return LendReference(active_);
}

XLOPER12 StandInSheet::Indirect(Arguments arguments) {
  // The argument may be the text itself or a reference to a cell that holds it.
  return LocalReference(ParseA1(Dereference(*arguments[0]).Text()));
}

// The second argument is a truth value: A1 style, or else R1C1 style.
XLOPER12 StandInSheet::TextRef(Arguments arguments) {
  const CellValue a1 = Dereference(*arguments[1]);
  if (std::holds_alternative<std::wstring>(a1.held)) return ErrorOper(xlerrValue);
  // An empty value, zero and FALSE all ask for R1C1 style. So R3C2 with FALSE and B3 with TRUE
  // name the same cell.
  const bool is_false = a1 == CellValue() || a1 == 0 || a1 == false;
  const auto cell = (is_false ? ParseR1C1 : ParseA1)(std::wstring(TextOf(*arguments[0])));
  return cell ? LendReference(*cell) : ErrorOper(xlerrRef);
}

XLOPER12 StandInSheet::Coerce(Arguments arguments) {
  const CellValue value = Dereference(*arguments[0]);
  // The type must be exactly xltypeStr: a mask that combines it with other types leaves the value
  // as it is. An error stays an error even when text is asked for.
  const bool to_text = arguments.size() > 1 && arguments[1]->val.w == int{xltypeStr};
  const bool is_error = std::holds_alternative<CellValue::Error>(value.held);
  return Lend(to_text && !is_error ? value.Text() : value);
}

XLOPER12 StandInSheet::GetCell(Arguments arguments) {
  constexpr int kContents = 5;
  return Lend(Dereference(*arguments[0]) == kContents ? Dereference(*arguments[1]) : kValueError);
}

// Knows the edges of the used range: the first and last row, then the first and last column.
XLOPER12 StandInSheet::GetDocument(Arguments arguments) {
  constexpr int kFirstRow = 9;
  const int edge = static_cast<int>(std::get<double>(Dereference(*arguments[0]).held)) - kFirstRow;
  if (edge < 0 || edge > 3) return ErrorOper(xlerrValue);

  const SharedLock hold(lock_);
  std::set<int32_t> used;
  // Kinds 9 to 12 become edges 0 to 3: the first two look at rows, the others at columns, and even
  // ones take the smallest. With B2 and D7 in use, they give 2, 7, 2 and 4. An entry in the map
  // counts as used whatever it holds.
  for (const auto& [at, cell] : cells_) used.insert(edge < 2 ? at.row : at.column);
  if (used.empty()) return NumberOper(0);
  return NumberOper(edge % 2 == 0 ? *used.begin() : *used.rbegin());
}

XLOPER12 StandInSheet::GetFormula(Arguments arguments) {
  const CellPosition home = PositionOf(*arguments[0]);
  const Cell cell = CellAt(home);
  // The formula is rewritten relative to its own cell, while a constant is given as its text.
  return Lend(cell.formula.empty() ? cell.value.Text() : ToR1C1Style(cell.formula, home));
}

XLOPER12 StandInSheet::FormulaConvert(Arguments arguments) {
  const std::wstring formula(TextOf(*arguments[0]));
  // A quotation mark inside a string is written twice, so a formula whose strings are all closed
  // has an even number of them: "a""b" has four.
  if (!formula.starts_with(L'=') || std::ranges::count(formula, L'"') % 2 != 0) {
    return ErrorOper(xlerrValue);
  }
  const bool from_a1 = arguments[1]->val.xbool, to_a1 = arguments[2]->val.xbool;
  if (from_a1 == to_a1) return Lend(formula);
  // Relative references are measured from the fifth argument, which is read only here, where the
  // two styles differ.
  return Lend((to_a1 ? ToA1Style : ToR1C1Style)(formula, PositionOf(*arguments[4])));
}

// Takes R1C1 style only, and enters as a constant whatever is not a formula.
XLOPER12 StandInSheet::EnterFormula(Arguments arguments) {
  const CellPosition home = PositionOf(*arguments[1]);
  const std::wstring entered(TextOf(*arguments[0]));
  Cell cell{.value = CellValue::From(*arguments[0])};
  if (entered.starts_with(L'=')) {
    cell = {.formula = ToA1Style(entered, home)};
    // The formula must come back from A1 style exactly as it was entered. One that does not is
    // refused before the map is touched, so the cell keeps what it had.
    if (ToR1C1Style(cell.formula, home) != entered) return ErrorOper(xlerrValue);
  }
  const ExclusiveLock hold(lock_);
  cells_[home] = cell;
  return BoolOper(true);
}

XLOPER12 StandInSheet::Evaluate(Arguments arguments) {
  const std::wstring text = Dereference(*arguments[0]).Text();
  // A leading exclamation mark asks for a cell of this sheet, as in !B3. The answer is a reference
  // rather than a value, and the request is not added to the evaluated formulas.
  if (text.starts_with(L'!')) return LocalReference(ParseA1(text.substr(1)));
  // The text is recorded and the active cell read under one lock, which ends with the lambda. It
  // must be free before Calculate runs, since CellAt takes it again.
  const CellPosition home = [&] {
    const ExclusiveLock hold(lock_);
    evaluated_.push_back(text);
    return active_;
  }();
  return Lend(Calculate(text, home));
}

StandInSheet::Cell StandInSheet::CellAt(CellPosition position) {
  const SharedLock hold(lock_);
  const auto found = cells_.find(position);
  // Gives a copy, which the caller can use without the lock. Looking up with find adds no entry
  // for an unknown cell, which would widen the used range and change the map under a shared lock.
  return found == cells_.end() ? Cell() : found->second;
}

CellValue StandInSheet::ValueAt(CellPosition position) {
  const Cell cell = CellAt(position);
  return cell.formula.empty() ? cell.value : Calculate(cell.formula, position);
}

CellValue StandInSheet::Dereference(const XLOPER12& argument) {
  return IsReference(argument) ? ValueAt(PositionOf(argument)) : CellValue::From(argument);
}

// Excel raises no event after a calculation that a program asked for.
CellValue StandInSheet::Calculate(const std::wstring& formula, CellPosition home) {
  const auto arguments = ParsePinboardCall(formula);
  if (!arguments) return kValueError;

  Formula call{.function = L"Pinboard", .cell = {home.row, home.column, kActiveSheet}};
  // An unquoted argument is tried as a cell, then as a number, while a quoted one stays text. In
  // =pinboard(B2,"B2",1.5) the first is the value of the cell, the second the two letters and the
  // third a number.
  for (const auto& [text, quoted] : *arguments) {
    CellValue value = text;
    if (const auto cell = quoted ? std::nullopt : ParseA1(text)) {
      value = ValueAt(*cell);
    } else if (!quoted && !text.empty()) {
      wchar_t* end;
      value = std::wcstod(text.c_str(), &end);
      // Characters left over after the number make the whole formula #NAME?, and the add-in is not
      // called.
      if (*end) return CellValue::Error{xlerrName};
    }
    call.arguments.push_back(value.AsArgument());
  }
  // Waits on this thread for the result, so no caller may hold the lock here: a callback made
  // meanwhile would need it.
  return excel_.Begin(call)->Wait();
}

XLOPER12 StandInSheet::Lend(const CellValue& value) {
  // Text needs memory outside the XLOPER12, which excel_ provides. The other kinds fit into the
  // structure itself, and an empty value becomes xltypeNil.
  if (const auto* text = std::get_if<std::wstring>(&value.held)) return excel_.LendText(*text);
  if (const auto* number = std::get_if<double>(&value.held)) return NumberOper(*number);
  if (const auto* truth = std::get_if<bool>(&value.held)) return BoolOper(*truth);
  if (const auto* error = std::get_if<CellValue::Error>(&value.held)) return ErrorOper(error->code);
  return {{}, xltypeNil};
}

XLOPER12 StandInSheet::LendReference(CellPosition position) {
  // The local reference serves only to work out the area, which is then lent together with the
  // sheet's id.
  return excel_.LendReference(kActiveSheet, LocalReference(position).val.sref.ref);
}

}  // namespace quorvanta::test
