/*
 * Registers the add-in's commands, menu, worksheet functions and calculation events through
 * Excel's C API. The constant tables hold the texts, and the helpers turn them into the positional
 * arguments each call expects. Procedure names in the tables are looked up among the library's
 * exports, so they must match the extern "C" functions exactly. Commands are registered before the
 * menu whose items run them.
 */
#include "xll/registration.h"

#include <deque>
#include <iterator>
#include <vector>

#include "addin/excel/excel_api.h"

namespace quorvanta {
namespace {

using Text = const wchar_t*;

// Each name serves as both the export and the macro, so it must also match the macro column of
// kMenu.
constexpr Text kCommands[] = {
    L"ExcelCalls_ViewLog",        L"ExcelCalls_SetupServer",    L"ExcelCalls_SwitchServer",
    L"ExcelCalls_PinboardWizard", L"ExcelCalls_UploadToServer",
};

constexpr int kWorksheetMenuBar = 10;
// This is the menu's title in kMenu without the ampersand. AddMenuIfAbsent searches for this name
// but adds that one, so change them together.
constexpr Text kMenuName = L"Quorvanta Retail";

// Name, macro, shortcut, status-bar text, help. The first row is the menu itself.
constexpr int kMenuColumns = 5;
constexpr Text kMenu[][kMenuColumns] = {
    {L"&Quorvanta Retail", L"", L"", L"Quorvanta Excel Interface", L""},
    {L"&Pinboard Wizard", L"ExcelCalls_PinboardWizard", L"",
     L"Visual designer to help create pinboard formulas", L""},
    {L"Switch &Server", L"ExcelCalls_SwitchServer", L"",
     L"Change to use a different server to resolve information", L""},
    {L"&Upload to Server", L"ExcelCalls_UploadToServer", L"",
     L"Upload the contents of sheet to the server", L""},
    {L"&View Logs", L"ExcelCalls_ViewLog", L"",
     L"View internal logs, statistics and error messages", L""},
    {L"&Configure Server", L"ExcelCalls_SetupServer", L"", L"Setup connection to Retail Servers",
     L""},
};

// In the type text, each C stands for one text parameter of the procedure, in order, and X for the
// handle that follows them. FuncPinboard, for example, takes ten texts and a handle, hence ten Cs
// and an X.
struct WorksheetFunction {
  Text procedure;
  // '>' asynchronous, 'C' a byte string, 'X' the handle, '!' volatile, '$' thread-safe.
  Text type;
  Text name;
  Text category;
  Text arguments;
  // Unused entries stay null and are skipped by RegisterFunction. Fill them from the front,
  // because a gap would move later helps to the wrong argument.
  Text argument_helps[10];
};

constexpr Text kServerOverrideHelp = L"Server override (optional) ";

constexpr WorksheetFunction kPinboard = {
    L"FuncPinboard",
    L">CCCCCCCCCCX!$",
    L"Pinboard",
    L"RodudeDazo",
    L"Cell Name,P1,P2,P3,P4,P5,P6,Row,Column,Server Override",
    {L"Name of Pinboard Cell", L"Parameter 1 (optional)", L"Parameter 2 (optional)",
     L"Parameter 3 (optional)", L"Parameter 4 (optional)", L"Parameter 5 (optional)",
     L"Parameter 6 (optional)", L"Row (optional)", L"Column (optional)", kServerOverrideHelp},
};

constexpr WorksheetFunction kDataSelection = {
    L"FuncDataSelect",
    L">CCCCX!$",
    L"QuorvantaDataSelection",
    L"Quorvanta Retail",
    L"Select,Filter 1,Filter 2,Server Override",
    {L"Data to select", L"Filter 1 (optional)", L"Filter 2 (optional)", kServerOverrideHelp},
};

// Without '!', Excel recalculates this only when an argument changes, whereas kPinboard and
// kDataSelection run again at every recalculation.
constexpr WorksheetFunction kValue = {
    L"FuncGetExtract",
    L">CCCCCCCCX$",
    L"QuorvantaValue",
    L"Quorvanta Retail",
    L"Data Selection,Field,Index,Index Type,Presentation,Field 2,Index 2,Index Type 2",
    {L"Cell containing data selection", L"Field to return", L"Index", L"Index Type",
     L"Presentation", L"Field 2", L"Index 2", L"Index Type 2"},
};

constexpr WorksheetFunction kBulkValue = {
    L"FuncGetBulkArray",
    L">CCCX$",
    L"QuorvantaBulkValue",
    L"Quorvanta Retail",
    L"Data Selection,Number of Rows,Columns",
    {L"Data to return", L"Row Count", L"Column Headings"},
};

constexpr WorksheetFunction kDataSelectionEdit = {
    L"FuncDataSelectionEdit",
    L">CCCCCCCCX$",
    L"QuorvantaDataSelectionEdit",
    L"Quorvanta Retail",
    L"Command Keyword,Number of Rows,Key Field,Data Field,Parameters",
    {L"Command Keyword", L"Row Count", L"Key Field", L"Data Field", L"Parameters",
     L"DataSelection 1", L"DataSelection 2", L"DataSelection 3"},
};

// Macro type 2 makes a command of it. Left out, it would be 1, a function, which Excel may refuse
// the command calls (a recalculation, entering a formula) that these make.
void RegisterCommand(const XLOPER12& addin_path, Text procedure) {
  constexpr Text kNoArguments = L"";
  constexpr Text kMacroType = L"2";
  // Arguments are positional, so the empty argument list has to be passed to reach the macro type
  // after it.
  CallExcel(xlfRegister, addin_path, TextOper(procedure), TextOper(L"A"), TextOper(procedure),
            TextOper(kNoArguments), TextOper(kMacroType));
}

void AddMenuIfAbsent() {
  const ExcelValue position =
      CallExcel(xlfGetBar, IntOper(kWorksheetMenuBar), TextOper(kMenuName), IntOper(0));
  // Excel answers with the menu's position if it exists and with an error if not. Stopping here
  // keeps a repeated opening from adding a second menu.
  if (TypeOf(position) != xltypeErr) return;

  // The cells are XLOPER12 copies that share the string pointers of these texts, so the texts must
  // outlive the call. A deque does not move its elements as it grows.
  std::deque<TextOper> texts;
  std::vector<XLOPER12> cells;
  for (const auto& row : kMenu) {
    for (const Text text : row) cells.push_back(texts.emplace_back(text));
  }
  // Excel reads the cells row by row: 6 rows of 5 make 30, and the macro of "Switch &Server" (row
  // 2, column 1, from zero) is cells[11].
  const XLOPER12 table{{.array = {cells.data(), std::ssize(kMenu), kMenuColumns}}, xltypeMulti};
  CallExcel(xlfAddMenu, NumberOper(kWorksheetMenuBar), table);
}

void RegisterFunction(const XLOPER12& addin_path, const WorksheetFunction& function) {
  constexpr Text kMacroType = L"1";
  constexpr Text kShortcut = L"Text";
  constexpr Text kHelpTopic = L"";
  constexpr Text kFunctionHelp = L"Values from Reporting Server";

  std::deque<TextOper> texts;
  // This is the order xlfRegister expects, with the arguments before the category, unlike in
  // WorksheetFunction. The argument helps must come last; with the path, kBulkValue passes 1 + 9 +
  // 3 = 13 arguments.
  for (const Text text : {function.procedure, function.type, function.name, function.arguments,
                          kMacroType, function.category, kShortcut, kHelpTopic, kFunctionHelp}) {
    texts.emplace_back(text);
  }
  for (const Text help : function.argument_helps) {
    if (help) texts.emplace_back(help);
  }

  std::vector<const XLOPER12*> arguments{&addin_path};
  for (const XLOPER12& text : texts) arguments.push_back(&text);
  const ExcelValue registration_id(xlfRegister, arguments);
}

void RegisterEvent(Text procedure, int event) {
  CallExcel(xlEventRegister, TextOper(procedure), IntOper(event));
}

}  // namespace

void RegisterWithExcel(const XLOPER12& addin_path) {
  for (const Text command : kCommands) RegisterCommand(addin_path, command);
  AddMenuIfAbsent();
  RegisterFunction(addin_path, kPinboard);
  RegisterFunction(addin_path, kDataSelection);
  RegisterFunction(addin_path, kValue);
  // A calculation may finish or be cancelled. Both handlers advance the calculation generation, so
  // either outcome moves it on.
  RegisterEvent(L"ExcelCalls_EventOnCalcEnd", xleventCalculationEnded);
  RegisterEvent(L"ExcelCalls_EventOnCalcCan", xleventCalculationCanceled);
  RegisterFunction(addin_path, kBulkValue);
  RegisterFunction(addin_path, kDataSelectionEdit);
}

}  // namespace quorvanta
