// The side of the stand-in Excel that calls the add-in.

#include "tests/support/stand_in_excel.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>

#include "foundation/system/scope_exit.h"
#include "foundation/text/code_page.h"
#include "tests/support/async_handle.h"
#include "tests/support/excel_thread.h"
#include "tests/support/stand_in_tcp_table.h"

namespace quorvanta::test {
namespace {

constexpr size_t kMostTextArguments = 10;
constexpr size_t kLongestTextArgument = 255;
// Not zero, so a spoiled text keeps its length and shows up as wrong characters, not as an empty
// argument.
constexpr int kSpoiled = 0xDD;

// MdCallBack12 is a plain exported function without an object, so it finds the instance here. It
// is null while no instance can take callbacks.
std::atomic<StandInExcel*> running_excel = nullptr;
std::atomic<int> callbacks_under_way = 0;

template <typename Function>
Function* As(FARPROC address) {
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address));
}

// The arguments of one call. Excel frees them when the function returns, so they are spoiled then.
class CallFrame {
 public:
  // Puts the handle right after the last text: with a count of 3 the texts take slots 0 to 2, the
  // handle slot 3, and the rest stay null. The count may be at most kMostTextArguments, and each
  // text at most kLongestTextArgument bytes.
  CallFrame(std::span<const std::string> texts, size_t count, uint64_t handle)
      : count_(count), handle_(AsyncHandleOper(handle)) {
    for (size_t i = 0; i < count; ++i) {
      std::strcpy(texts_[i], i < texts.size() ? texts[i].c_str() : "");
      slots_[i] = texts_[i];
    }
    slots_[count] = &handle_;
  }

  // A function that kept a pointer to the handle finds a zeroed value later. Its type is no longer
  // xltypeBigData, which AsyncReturn reports as a handle not copied in time.
  ~CallFrame() {
    for (size_t i = 0; i < count_; ++i) std::memset(texts_[i], kSpoiled, std::strlen(texts_[i]));
    SecureZeroMemory(&handle_, sizeof handle_);
  }

  // On x64 the caller clears the stack, so a function may be passed more pointers than it takes.
  void Call(FARPROC address) {
    std::apply([address](auto... slot) { As<void(decltype(slot)...)>(address)(slot...); }, slots_);
  }

 private:
  const size_t count_;
  XLOPER12 handle_;
  char texts_[kMostTextArguments][kLongestTextArgument + 1];
  std::array<void*, kMostTextArguments + 1> slots_{};
};

}  // namespace

std::optional<CellValue> PendingCall::Answer() {
  const SharedLock hold(lock_);
  return answer_;
}

// Throws on a timeout, so that a caller never goes on with an answer that did not come.
CellValue PendingCall::Wait() {
  const ExclusiveLock hold(lock_);
  if (answered_.WaitFor(hold, kPatience, [this] { return answer_.has_value(); })) return *answer_;
  throw std::runtime_error("A call was never answered: Excel would calculate for ever.");
}

void PendingCall::Complete(CellValue answer) {
  const ExclusiveLock hold(lock_);
  answer_ = std::move(answer);
  answered_.WakeAll();
}

// Open comes last because the add-in calls back from xlAutoOpen: by then the services must be in
// place, and `running_excel` must be set or MdCallBack12 gives xlretFailed.
StandInExcel::StandInExcel(std::wstring xll_path)
    : xll_path_(std::move(xll_path)), library_(LoadLibraryW(xll_path_.c_str())) {
  if (!library_) throw std::runtime_error("Cannot load " + WideToUtf8(xll_path_));
  StandInTcpTable::Installed().Cover(library_.Get());
  ServeBuiltIns();
  running_excel = this;
  Open();
}

StandInExcel::~StandInExcel() {
  // Clearing the pointer turns new callbacks away. Those already counted may still use this
  // object, so they must finish before its members go.
  running_excel = nullptr;
  EXPECT_TRUE(Eventually([] { return callbacks_under_way == 0; }));
  for (const std::string& fault : TakeFaults()) ADD_FAILURE() << "The add-in " << fault;
}

int StandInExcel::Open() {
  // Excel opens an add-in as it runs a command.
  const ExcelThread own_thread(ExcelThread::Role::Command);
  return Export<int()>("xlAutoOpen")();
}

// The threads draw indexes from one counter, and each fills only the slots that it drew, so the
// answers come out in the order of the formulas whichever thread made the call.
std::vector<CellValue> StandInExcel::Calculate(std::span<const Formula> formulas, int threads) {
  std::vector<std::shared_ptr<PendingCall>> calls(formulas.size());
  std::atomic<size_t> next = 0;
  RunOnThreads(threads, [&](int) {
    for (size_t i = next++; i < formulas.size(); i = next++) calls[i] = Begin(formulas[i]);
  });

  std::vector<CellValue> answers;
  for (const auto& call : calls) answers.push_back(call->Wait());
  EndCalculation();
  return answers;
}

CellValue StandInExcel::Calculate(const Formula& formula) {
  const CellValue answer = Begin(formula)->Wait();
  EndCalculation();
  return answer;
}

std::shared_ptr<PendingCall> StandInExcel::Begin(const Formula& formula, uint64_t handle) {
  const Procedure procedure = FindProcedure(formula.function);
  if (formula.arguments.size() > procedure.text_arguments) {
    throw std::invalid_argument("Too many arguments for " + WideToUtf8(formula.function));
  }

  const auto too_long = [](const std::string& text) { return text.size() > kLongestTextArgument; };
  // 255 bytes still reach the function. With 256 the function is not called, and the call is
  // answered at once with kValueError, without ever being among the open calls.
  if (std::ranges::any_of(formula.arguments, too_long)) {
    const auto never_made = std::make_shared<PendingCall>();
    never_made->Complete(kValueError);
    return never_made;
  }

  // The call must be open before the function runs, since another thread of the add-in may answer
  // before the function returns.
  const std::shared_ptr<PendingCall> call = Expect(handle);
  const ExcelThread calculation_thread(&formula.cell);
  const auto called = std::chrono::steady_clock::now();
  // The frame is a temporary, so the arguments are spoiled at the end of this statement, before
  // anyone waits for the answer.
  CallFrame(formula.arguments, procedure.text_arguments, call->handle_).Call(procedure.address);
  NoteReturn(called);
  return call;
}

// A handle of 0 asks for a new one, the first being 0x1001. A reused handle leaves the cancelled
// ones; if it stayed, a second answer to the new call would pass for one to a cancelled call and
// go unreported.
std::shared_ptr<PendingCall> StandInExcel::Expect(uint64_t handle) {
  const auto call = std::make_shared<PendingCall>();
  const ExclusiveLock hold(lock_);
  call->handle_ = handle ? handle : ++last_handle_;
  cancelled_handles_.erase(call->handle_);
  open_calls_[call->handle_] = call;
  return call;
}

void StandInExcel::EndCalculation() { Raise(xleventCalculationEnded); }

// The handles move and the count rises under one lock, so an answer sees either all of the
// cancellation or none of it. The events follow after the lock is released, because Raise takes it
// again and the handlers may call back.
void StandInExcel::CancelCalculation() {
  {
    const ExclusiveLock hold(lock_);
    for (const auto& [handle, call] : open_calls_) cancelled_handles_.insert(handle);
    open_calls_.clear();
    ++cancellations_;
  }
  Raise(xleventCalculationCanceled);
  Raise(xleventCalculationEnded);
}

int StandInExcel::RunCommand(const std::wstring& name) {
  const Procedure procedure = FindProcedure(name);
  // The role decides whether Callback accepts command equivalents while the procedure runs.
  const ExcelThread own_thread(procedure.is_command ? ExcelThread::Role::Command
                                                    : ExcelThread::Role::Other);
  return As<int()>(procedure.address)();
}

std::vector<std::vector<std::wstring>> StandInExcel::Registrations() {
  const SharedLock hold(lock_);
  return registrations_;
}

std::vector<CellValue> StandInExcel::Menus() {
  const SharedLock hold(lock_);
  return menus_;
}

std::wstring StandInExcel::MenuMacro(std::wstring_view item) {
  constexpr size_t kName = 0, kMacro = 1;
  for (const CellValue& menu : Menus()) {
    for (const std::vector<CellValue>& row : std::get<CellValue::Rows>(menu.held)) {
      std::wstring name = row.at(kName).Text();
      std::erase(name, L'&');
      if (name == item) return row.at(kMacro).Text();
    }
  }
  throw std::invalid_argument("No menu item " + WideToUtf8(std::wstring(item)));
}

// Values still lent make one fault, however many they are. Both lists are emptied, so the
// destructor reports only what came after the last call.
std::vector<std::string> StandInExcel::TakeFaults() {
  const ExclusiveLock hold(lock_);
  if (!lent_.empty()) faults_.push_back("kept a value that it should have given to xlFree");
  lent_.clear();
  return std::exchange(faults_, {});
}

StandInExcel::Procedure StandInExcel::FindProcedure(const std::wstring& name) {
  const SharedLock hold(lock_);
  const auto found = procedures_.find(name);
  if (found == procedures_.end()) throw std::invalid_argument("#NAME? " + WideToUtf8(name));
  return found->second;
}

void StandInExcel::Raise(int event) {
  // The lock covers only the lookup, since the handler may call back into functions that take it.
  // An event that nobody registered makes at() throw.
  const FARPROC handler = [&] {
    const SharedLock hold(lock_);
    return event_handlers_.at(event);
  }();
  const ExcelThread own_thread;
  const auto called = std::chrono::steady_clock::now();
  As<void()>(handler)();
  NoteReturn(called);
}

void StandInExcel::NoteReturn(std::chrono::steady_clock::time_point called) {
  const ReturnTime took = std::chrono::steady_clock::now() - called;
  const ExclusiveLock hold(lock_);
  longest_return_ = std::max(longest_return_, took);
}

StandInExcel::ReturnTime StandInExcel::TakeLongestReturn() {
  const ExclusiveLock hold(lock_);
  return std::exchange(longest_return_, {});
}

void StandInExcel::HoldNextAnswerTo(uint64_t handle) {
  const ExclusiveLock hold(lock_);
  held_handles_.insert(handle);
}

// Raising the round frees the answers that wait now. Clearing the handles also drops holds whose
// answer has not come yet.
void StandInExcel::LetAnswersGo() {
  const ExclusiveLock hold(lock_);
  held_handles_.clear();
  ++let_go_rounds_;
  answers_let_go_.WakeAll();
}

int StandInExcel::HeldAnswers() {
  const SharedLock hold(lock_);
  return held_answers_;
}

int StandInExcel::LateAnswers() {
  const SharedLock hold(lock_);
  return late_answers_;
}

extern "C" __declspec(dllexport) int MdCallBack12(int function, int count, XLOPER12** arguments,
                                                  XLOPER12* result) {
  // Counted before the pointer is read. A callback therefore either finds null or is seen by the
  // destructor, which clears the pointer first and then waits for the count to reach 0.
  ++callbacks_under_way;
  const ScopeExit done([] { --callbacks_under_way; });
  StandInExcel* const excel = running_excel;
  if (!excel) return xlretFailed;
  return excel->Callback(function, {arguments, static_cast<size_t>(count)}, result);
}

}  // namespace quorvanta::test
