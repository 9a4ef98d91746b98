#include "tests/support/excel_window.h"

#include <gtest/gtest.h>

#include "foundation/text/code_page.h"

namespace quorvanta::test {
namespace {

constexpr UINT kRunCommand = WM_APP;
constexpr UINT kQuit = WM_APP + 1;

template <typename Predicate>
void Await(const std::string& what, Predicate holds) {
  if (!Eventually(holds)) throw std::runtime_error("Waited in vain for " + what);
}

StandInExcel::Service Does(std::function<void()> action) {
  return [action](StandInExcel::Arguments, XLOPER12& result) {
    action();
    result = BoolOper(true);
    return xlretSuccess;
  };
}

HWND MakeMainWindow() {
  const WNDCLASSW kind{.lpfnWndProc = DefWindowProcW,
                       .hbrBackground = GetSysColorBrush(COLOR_WINDOW),
                       .lpszClassName = L"XLMAIN"};
  RegisterClassW(&kind);
  return CreateWindowW(kind.lpszClassName, L"Book1 - Excel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                       300, 200, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

ExcelWindow::ExcelWindow(StandInExcel& excel) : excel_(excel), thread_([this] { Run(); }) {
  excel.Serve(xlGetHwnd, [this](StandInExcel::Arguments, XLOPER12& result) {
    result = IntOper(HandleToLong(Handle()));
    return xlretSuccess;
  });
  excel.Serve(xlDisableXLMsgs, Does([this] { messages_are_on_ = false; }));
  excel.Serve(xlEnableXLMsgs, Does([this] { messages_are_on_ = true; }));
  excel.Serve(xlcCalculateNow, Does([this] { ++calculations_; }));
  Await("Excel's window", [this] { return Handle() != nullptr; });
}

ExcelWindow::~ExcelWindow() {
  const bool ended = Eventually([this] {
    if (const HWND dialog = FindDialog(nullptr)) {
      PostMessageW(dialog, WM_COMMAND, GetDlgItem(dialog, IDNO) ? IDNO : IDCANCEL, 0);
    }
    return !command_is_running_;
  });
  if (!ended) {
    ADD_FAILURE() << "The add-in has frozen Excel";
    std::abort();
  }
  PostMessageW(Handle(), kQuit, 0, 0);
}

void ExcelWindow::Run() {
  handle_ = MakeMainWindow();
  for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != kQuit;) {
    if (message.message == kRunCommand) {
      EXPECT_EQ(excel_.RunCommand(command_), 1);
      command_is_running_ = false;
    } else {
      DispatchMessageW(&message);
    }
  }
  DestroyWindow(Handle());
}

void ExcelWindow::Start(std::wstring command) {
  WaitForCommand();
  command_ = std::move(command);
  command_is_running_ = true;
  PostMessageW(Handle(), kRunCommand, 0, 0);
}

// Other tests have their windows on the same display, so only this thread's are looked at.
HWND ExcelWindow::FindDialog(const wchar_t* caption) const {
  const DWORD thread = GetWindowThreadProcessId(Handle(), nullptr);
  HWND dialog = nullptr;
  while ((dialog = FindWindowExW(nullptr, dialog, WC_DIALOG, nullptr))) {
    if (GetWindowThreadProcessId(dialog, nullptr) == thread && IsWindowVisible(dialog) &&
        IsWindowEnabled(dialog) && (!caption || WindowText(dialog) == caption)) {
      break;
    }
  }
  return dialog;
}

HWND ExcelWindow::WaitForDialog(const std::wstring& caption) const {
  HWND dialog = nullptr;
  Await(WideToUtf8(caption), [&] { return (dialog = FindDialog(caption.c_str())) != nullptr; });
  return dialog;
}

HWND ExcelWindow::OpenDialog(std::wstring command, const std::wstring& caption) {
  Start(std::move(command));
  return WaitForDialog(caption);
}

void ExcelWindow::Press(HWND dialog, int button) const {
  PostMessageW(dialog, WM_COMMAND, button, 0);
  Await("a dialog to close", [=] { return !IsWindow(dialog); });
}

void ExcelWindow::WaitForCommand() const {
  Await("a command to return", [this] { return !command_is_running_; });
}

void ExcelWindow::Finish(HWND dialog, int button) const {
  Press(dialog, button);
  WaitForCommand();
}

// Sends no message, so it works while the window's thread is busy.
std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  InternalGetWindowText(window, text, std::size(text));
  return text;
}

std::string MessageText(HWND message_box) {
  constexpr int kTextControl = 0xFFFF;
  return WideToUtf8(WindowText(GetDlgItem(message_box, kTextControl)));
}

}  // namespace quorvanta::test
