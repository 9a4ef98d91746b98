#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "addin/excel/excel_api.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/module.h"
#include "foundation/system/unique_handle.h"
#include "tests/support/cell_value.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {

// The sheet in front is never the one that formulas stand on unless a test says so.
inline constexpr wchar_t kActiveSheet[] = L"[Book1]Front";

// Counted from 1.
struct CellAddress {
  int32_t row = 1;
  int32_t column = 1;
  std::wstring sheet = L"[Book1]Sheet1";
};

struct Formula {
  std::wstring function;               // By the name that it registered.
  std::vector<std::string> arguments;  // ANSI. Those left out arrive empty.
  CellAddress cell;
};

// A call that Excel has made and that the add-in is to answer.
class PendingCall {
 public:
  uint64_t Handle() const { return handle_; }

  // The answer if it has come.
  std::optional<CellValue> Answer();

  // Waits for the answer, and fails the test when none comes.
  CellValue Wait();

 private:
  friend class StandInExcel;

  void Complete(CellValue answer);

  uint64_t handle_ = 0;
  SlimLock lock_;
  Condition answered_;
  std::optional<CellValue> answer_;
};

// Plays Excel for the built add-in: loads it, serves its callbacks and calls what it registered.
// It is as strict as Excel is known to be, and fails the test for every breach of Excel's rules.
// Any thread may call it. A process has one at a time, and the add-in stays loaded after it.
class StandInExcel {
 public:
  // Loads the file and opens it.
  explicit StandInExcel(std::wstring xll_path = BuiltXllPath());
  ~StandInExcel();

  // Calls xlAutoOpen again.
  int Open();

  // Lets go of the library, as Excel does when the user unticks it.
  void Unload() { library_.Reset(); }

  template <typename Function>
  Function* Export(const char* name) const {
    return FindExport<Function>(library_.Get(), name);
  }

  // --- Calculating ---

  // One whole calculation: calls the formulas from several threads, waits for every answer and
  // raises the calculation-ended event.
  std::vector<CellValue> Calculate(std::span<const Formula> formulas, int threads = 4);
  CellValue Calculate(const Formula& formula);

  // Calls the function on this thread and leaves the calculation open. A `handle` is reused.
  std::shared_ptr<PendingCall> Begin(const Formula& formula, uint64_t handle = 0);

  // Opens a call without calling anything, for a test that plays the function itself.
  std::shared_ptr<PendingCall> Expect(uint64_t handle = 0);

  void EndCalculation();

  // As a key press does: open calls lose their handles, and both events are raised.
  void CancelCalculation();

  // Holds up each answer from a thread of the add-in on its way, as a busy machine might.
  void DelayAnswers(Milliseconds delay) { answer_delay_ = delay; }

  // Holds the next answer to the handle inside xlAsyncReturn, on whatever thread it comes, until
  // LetAnswersGo.
  void HoldNextAnswerTo(uint64_t handle);
  void LetAnswersGo();
  int HeldAnswers();

  // The answers refused because a cancellation came while they were on their way.
  int LateAnswers();

  // The longest that a function or an event took to return to this Excel's thread, since the last
  // time that this was asked.
  using ReturnTime = std::chrono::duration<double, std::milli>;
  ReturnTime TakeLongestReturn();

  // --- Commands ---

  // Runs a registered command. This thread is Excel's own until it returns.
  int RunCommand(const std::wstring& name);

  // Serves a function number from now on, in place of any earlier server. Gives an xlret code.
  using Arguments = std::span<const XLOPER12* const>;
  using Service = std::function<int(Arguments arguments, XLOPER12& result)>;
  void Serve(int function, Service service);

  // Values for a service to give. They must come back through xlFree.
  XLOPER12 LendText(std::wstring_view text);
  XLOPER12 LendReference(const std::wstring& sheet, std::optional<XLREF12> area);

  // --- What the add-in did ---

  // In order: the texts of each xlfRegister, and the name and number of each xlEventRegister.
  std::vector<std::vector<std::wstring>> Registrations();
  std::vector<CellValue> Menus();

  // The macro that a menu item runs, by its name without the '&'. Throws when no menu has it.
  std::wstring MenuMacro(std::wstring_view item);

  // The breaches so far. Those not taken fail the test at the end.
  std::vector<std::string> TakeFaults();

  // What MdCallBack12 does.
  int Callback(int function, Arguments arguments, XLOPER12* result);

 private:
  struct Procedure {
    FARPROC address;
    size_t text_arguments;
    bool is_command;  // Registered with macro type 2.
  };

  void ServeBuiltIns();
  int Register(Arguments arguments, XLOPER12& result);
  int RegisterEvent(Arguments arguments, XLOPER12& result);
  int GetBar(Arguments arguments, XLOPER12& result);
  int SheetName(Arguments arguments, XLOPER12& result);
  int Free(Arguments arguments);
  int AsyncReturn(Arguments arguments);

  bool CheckAnswer(const XLOPER12& value, bool in_array = false);
  void* Lend(size_t bytes);
  Procedure FindProcedure(const std::wstring& name);
  void Raise(int event);
  void Fault(std::string what);
  void NoteReturn(std::chrono::steady_clock::time_point called);

  const std::wstring xll_path_;
  ModuleHandle library_;
  std::atomic<Milliseconds> answer_delay_{};

  SlimLock lock_;  // Guards all below. Never held while the add-in or a service runs.
  std::map<int, Service> services_;
  std::map<std::wstring, Procedure> procedures_;
  std::map<int, FARPROC> event_handlers_;
  std::vector<std::vector<std::wstring>> registrations_;
  std::vector<CellValue> menus_;
  std::vector<std::wstring> sheets_;  // A sheet's id is its place here, from 1.
  std::unordered_map<const void*, std::unique_ptr<std::byte[]>> lent_;
  uint64_t last_handle_ = 0x1000;
  std::unordered_map<uint64_t, std::shared_ptr<PendingCall>> open_calls_;
  std::set<uint64_t> cancelled_handles_;
  std::atomic<uint64_t> cancellations_ = 0;  // Raised under the lock.
  int late_answers_ = 0;
  std::set<uint64_t> held_handles_;
  int held_answers_ = 0;
  int let_go_rounds_ = 0;
  Condition answers_let_go_;
  ReturnTime longest_return_{};
  std::vector<std::string> faults_;
};

}  // namespace quorvanta::test
