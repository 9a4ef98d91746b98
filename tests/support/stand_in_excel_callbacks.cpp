// The side of the stand-in Excel that the add-in calls.

#include <algorithm>

#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"
#include "tests/support/excel_thread.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {
namespace {

// After the add-in's path, the procedure, the type text, the function text and the argument text.
constexpr size_t kMacroTypeArgument = 5;

bool IsThreadSafe(int function) {
  constexpr int kThreadSafe[] = {xlFree, xlCoerce, xlSheetId, xlSheetNm, xlGetHwnd, xlfCaller};
  return std::ranges::count(kThreadSafe, function) != 0;
}

// While a thread calculates a cell, only the functions listed above are open to it. Outside a
// calculation an Excel thread may call them all.
bool MayCall(int function) {
  return ExcelThread::IsThisOne() && (!ExcelThread::CalculatingCell() || IsThreadSafe(function));
}

// Excel runs the command equivalents, whose numbers carry this bit, only for a procedure that it
// knows as a command.
constexpr int xlCommand = 0x8000;

bool IsCommandEquivalent(int function) { return (function & xlCommand) != 0; }

int Give(XLOPER12& result, const XLOPER12& value) {
  result = value;
  return xlretSuccess;
}

// CellAddress counts from 1 and the operand from 0, so row 3, column 2 is given as 2 and 1.
// Outside a calculation there is no calling cell, and the result is a #REF! error.
int Caller(StandInExcel::Arguments, XLOPER12& result) {
  const CellAddress* const cell = ExcelThread::CalculatingCell();
  return Give(result, cell ? CellOper(cell->row - 1, cell->column - 1) : ErrorOper(xlerrRef));
}

}  // namespace

int StandInExcel::Callback(int function, Arguments arguments, XLOPER12* result) {
  // Handled before the thread check, because answers may come from threads of the add-in's own,
  // which MayCall refuses.
  if (function == xlAsyncReturn) return AsyncReturn(arguments);

  XLOPER12 unwanted;
  XLOPER12& value = result ? *result : unwanted;
  // A service that leaves its result alone thereby gives #VALUE!, as Register does for a procedure
  // that it cannot find.
  value = ErrorOper(xlerrValue);
  if (!MayCall(function)) {
    Fault(StringPrintf("called function %#x on a thread that may not", function));
    return xlretNotThreadSafe;
  }
  if (IsCommandEquivalent(function) && !ExcelThread::RunsCommand()) {
    Fault(
        StringPrintf("called command %#x from a procedure not registered as a command", function));
    return xlretFailed;
  }
  if (function == xlFree) return Free(arguments);

  // The service is copied so that it can run without the lock. Register and others take the lock
  // themselves, and a service may be replaced by Serve while it runs.
  Service service;
  {
    const SharedLock hold(lock_);
    if (const auto found = services_.find(function); found != services_.end()) {
      service = found->second;
    }
  }
  if (service) return service(arguments, value);
  Fault(StringPrintf("called function %#x, which nothing serves", function));
  return xlretInvXlfn;
}

void StandInExcel::Serve(int function, Service service) {
  const ExclusiveLock hold(lock_);
  services_[function] = std::move(service);
}

void StandInExcel::ServeBuiltIns() {
  Serve(xlfCaller, Caller);
  Serve(xlfRegister, std::bind_front(&StandInExcel::Register, this));
  Serve(xlEventRegister, std::bind_front(&StandInExcel::RegisterEvent, this));
  Serve(xlfGetBar, std::bind_front(&StandInExcel::GetBar, this));
  Serve(xlSheetNm, std::bind_front(&StandInExcel::SheetName, this));
  Serve(xlGetName,
        [this](Arguments, XLOPER12& result) { return Give(result, LendText(xll_path_)); });
  Serve(xlSheetId, [this](Arguments, XLOPER12& result) {
    return Give(result, LendReference(kActiveSheet, std::nullopt));
  });
  Serve(xlfAddMenu, [this](Arguments arguments, XLOPER12& result) {
    const ExclusiveLock hold(lock_);
    menus_.push_back(CellValue::From(*arguments[1]));
    return Give(result, NumberOper(static_cast<double>(menus_.size())));
  });
}

// Files the procedure under its function text, the name that formulas and commands use. The number
// of letters C in the type text says how many text arguments it takes: two of them make 2, and
// Begin refuses a third argument. Registering a name again replaces the procedure but still adds
// to the list of registrations.
int StandInExcel::Register(Arguments arguments, XLOPER12& result) {
  std::vector<std::wstring> texts;
  for (const XLOPER12* argument : arguments) texts.emplace_back(TextOf(*argument));
  const std::wstring &path = texts.at(0), &procedure = texts.at(1), &type = texts.at(2);
  // Left out, the macro type is 1: a function.
  const bool is_command = texts.size() > kMacroTypeArgument && texts[kMacroTypeArgument] == L"2";

  const FARPROC address = GetProcAddress(library_.Get(), WideToAnsi(procedure).c_str());
  if (!address || path != xll_path_) {
    Fault("registered " + WideToUtf8(procedure) + ", which is not in " + WideToUtf8(path));
    // The call itself succeeds; the add-in learns of the failure from the error value that
    // Callback put into the result.
    return xlretSuccess;
  }
  const ExclusiveLock hold(lock_);
  procedures_[texts.at(3)] = {address, static_cast<size_t>(std::ranges::count(type, L'C')),
                              is_command};
  registrations_.push_back(texts);
  return Give(result, NumberOper(static_cast<double>(registrations_.size())));
}

// Answers 1 when the handler is taken and 0 when the export is missing or the event is not an
// integer. Events go into the same list as functions, which keeps the order of both.
int StandInExcel::RegisterEvent(Arguments arguments, XLOPER12& result) {
  const std::wstring name(TextOf(*arguments[0]));
  const FARPROC address = GetProcAddress(library_.Get(), WideToAnsi(name).c_str());
  if (!address || TypeOf(*arguments[1]) != xltypeInt) return Give(result, IntOper(0));

  const ExclusiveLock hold(lock_);
  event_handlers_[arguments[1]->val.w] = address;
  registrations_.push_back({name, std::to_wstring(arguments[1]->val.w)});
  return Give(result, IntOper(1));
}

int StandInExcel::GetBar(Arguments arguments, XLOPER12& result) {
  for (const CellValue& menu : Menus()) {
    std::wstring title = std::get<CellValue::Rows>(menu.held)[0][0].Text();
    std::erase(title, L'&');
    if (title == TextOf(*arguments[1])) return Give(result, NumberOper(1));
  }
  return Give(result, ErrorOper(xlerrNA));
}

// A sheet id in the reference comes first, then the sheet of the calculating cell, then the active
// sheet. Id 1 is the first entry of `sheets_`, and 0 means that the reference names no sheet.
int StandInExcel::SheetName(Arguments arguments, XLOPER12& result) {
  const XLOPER12& reference = *arguments[0];
  if (!IsReference(reference)) return xlretFailed;

  const CellAddress* const cell = ExcelThread::CalculatingCell();
  std::wstring name = cell ? cell->sheet : kActiveSheet;
  if (TypeOf(reference) == xltypeRef && reference.val.mref.idSheet != 0) {
    const SharedLock hold(lock_);
    name = sheets_.at(reference.val.mref.idSheet - 1);
  }
  return Give(result, LendText(name));
}

// Erasing the entry releases the memory, so freeing the same value twice is a fault the second
// time. Values that carry no memory, such as a reference without an area, are passed over.
int StandInExcel::Free(Arguments arguments) {
  for (const XLOPER12* value : arguments) {
    const void* const memory = TypeOf(*value) == xltypeStr   ? static_cast<void*>(value->val.str)
                               : TypeOf(*value) == xltypeRef ? value->val.mref.lpmref
                                                             : nullptr;
    const ExclusiveLock hold(lock_);
    if (memory && lent_.erase(memory) == 0) faults_.push_back("gave xlFree what was not Excel's");
  }
  return xlretSuccess;
}

int StandInExcel::AsyncReturn(Arguments arguments) {
  if (arguments.size() != 2 || TypeOf(*arguments[0]) != xltypeBigData) {
    Fault("answered with a handle that it had not copied in time");
    return xlretInvAsynchronousContext;
  }
  // An answer belongs to the calculation that was under way when it set out.
  const uint64_t cancellations = cancellations_;
  // Slept before the lock is taken, so that a cancellation can arrive meanwhile. Answers given on
  // an Excel thread are not delayed.
  if (const Milliseconds delay = answer_delay_; delay.count() > 0 && !ExcelThread::IsThisOne()) {
    SleepFor(delay);
  }
  const auto handle = reinterpret_cast<uint64_t>(arguments[0]->val.bigdata.hdata);
  // Must run before the lock is taken, as Fault takes it too. A refused answer still completes the
  // call, with kValueError, so that Wait does not run into its timeout.
  CellValue answer = CheckAnswer(*arguments[1]) ? CellValue::From(*arguments[1]) : kValueError;

  const ExclusiveLock hold(lock_);
  // Erasing the handle makes the hold good for one answer. An answer held in round 0 leaves when
  // the round is 1; if the handle is held again, the next answer remembers 1 and waits for the
  // round after it.
  if (held_handles_.erase(handle) != 0) {
    ++held_answers_;
    const int round = let_go_rounds_;
    while (!answers_let_go_.WaitFor(hold, kPatience, [&] { return let_go_rounds_ != round; })) {
    }
    --held_answers_;
  }
  // Comparing the counts, not just the handles, matters when a handle is reused: the old answer
  // must not complete the new call that is open under the same number.
  if (cancellations != cancellations_) {
    cancelled_handles_.erase(handle);
    ++late_answers_;
    return xlretInvAsynchronousContext;
  }
  // Taking the call out of the map lets only one answer through. Complete takes the call's own
  // lock inside this one, so code that holds a call's lock must not ask for `lock_`.
  if (const auto open = open_calls_.extract(handle)) {
    open.mapped()->Complete(std::move(answer));
    return xlretSuccess;
  }
  // One answer that sets out after the cancellation is refused without a fault. A handle neither
  // open nor cancelled has had its answer already.
  if (cancelled_handles_.erase(handle) == 0) faults_.push_back("answered one call twice");
  return xlretInvAsynchronousContext;
}

bool StandInExcel::CheckAnswer(const XLOPER12& value, bool in_array) {
  const auto refuse = [this](const char* what) {
    Fault(std::string("answered with ") + what);
    return false;
  };
  // Tested first because the switch compares the whole type word, and a value with this bit would
  // otherwise be reported as a type that no cell can hold.
  if (value.xltype & xlbitDLLFree) return refuse("a release mark, which Excel may never act on");
  switch (value.xltype) {
    case xltypeNum:
    case xltypeInt:
    case xltypeBool:
    case xltypeErr:
    case xltypeNil:
      return true;
    case xltypeStr:
      // The first unit holds the length: 32767 passes and 32768 is refused.
      return value.val.str[0] <= kMaxExcelTextLength || refuse("a text over 32767 units");
    case xltypeMulti: {
      const auto& [first, rows, columns] = value.val.array;
      if (in_array || rows < 1 || columns < 1) return refuse("an empty or nested array");
      // Widened before multiplying, since a full sheet of 1,048,576 rows by 16,384 columns has
      // 2^34 cells, too many for 32 bits. The check stops at the first bad element, so an array
      // makes at most one fault.
      return std::all_of(first, first + static_cast<size_t>(rows) * columns,
                         [this](const XLOPER12& element) { return CheckAnswer(element, true); });
    }
    default:
      return refuse("a type that no cell can hold");
  }
}

// The map owns the block and is keyed by its address, which moving the pointer does not change.
// The block lives until Free erases it or TakeFaults clears the map.
void* StandInExcel::Lend(size_t bytes) {
  auto memory = std::make_unique<std::byte[]>(bytes);
  void* const address = memory.get();
  const ExclusiveLock hold(lock_);
  lent_[address] = std::move(memory);
  return address;
}

XLOPER12 StandInExcel::LendText(std::wstring_view text) {
  // Excel promises no terminator, so something else follows the text.
  const std::wstring counted = static_cast<wchar_t>(text.size()) + std::wstring(text) + L"??";
  // The text "ab" takes five units: the length 2, the two letters and the two marks.
  auto* const units = static_cast<wchar_t*>(Lend(counted.size() * sizeof(wchar_t)));
  counted.copy(units, counted.size());
  return {{.str = units}, xltypeStr};
}

XLOPER12 StandInExcel::LendReference(const std::wstring& sheet, std::optional<XLREF12> area) {
  // Lend takes the lock itself, so it must come before the lock below.
  XLMREF12* const areas = area ? new (Lend(sizeof(XLMREF12))) XLMREF12{1, {*area}} : nullptr;
  const ExclusiveLock hold(lock_);
  auto known = std::ranges::find(sheets_, sheet);
  // New sheets go to the end, so the ids already given stay valid, and the same name always gets
  // the same id.
  if (known == sheets_.end()) known = sheets_.insert(known, sheet);
  return {{.mref = {areas, static_cast<uint64_t>(known - sheets_.begin() + 1)}}, xltypeRef};
}

// Takes the lock, so code that already holds it, as in Free and AsyncReturn, adds to `faults_`
// directly.
void StandInExcel::Fault(std::string what) {
  const ExclusiveLock hold(lock_);
  faults_.push_back(std::move(what));
}

}  // namespace quorvanta::test
