#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {

// Excel's main window, on a thread of its own that pumps messages and runs commands, so that a test
// is free to work a dialog while the command waits for it.
//
//   WebClient web;
//   StandInExcel excel;
//   StandInSheet sheet(excel);
//   StandInWebView browser;
//   ExcelWindow window(excel);
//   const HWND wizard = window.OpenDialog(L"ExcelCalls_PinboardWizard", L"Pinboard Wizard");
//   ...
//   window.Finish(wizard, IDOK);
//
// Waits that last too long throw.
class ExcelWindow {
 public:
  explicit ExcelWindow(StandInExcel& excel);

  // Cancels whatever is still open.
  ~ExcelWindow();

  HWND Handle() const { return handle_; }

  // Begins a command.
  void Start(std::wstring command);

  // Waits for a dialog or message box of that caption to be shown and ready for the user.
  HWND WaitForDialog(const std::wstring& caption) const;

  HWND OpenDialog(std::wstring command, const std::wstring& caption);

  // Presses the button and waits for the dialog to go.
  void Press(HWND dialog, int button) const;

  // Waits for the command to return.
  void WaitForCommand() const;

  void Finish(HWND dialog, int button) const;

  // Between xlDisableXLMsgs and xlEnableXLMsgs they are not.
  bool MessagesAreOn() const { return messages_are_on_; }

  // How often the add-in has asked for a calculation.
  int Calculations() const { return calculations_; }

 private:
  void Run();

  // Null matches every caption.
  HWND FindDialog(const wchar_t* caption) const;

  StandInExcel& excel_;
  std::wstring command_;
  std::atomic<HWND> handle_ = nullptr;
  std::atomic<bool> command_is_running_ = false;
  std::atomic<bool> messages_are_on_ = true;
  std::atomic<int> calculations_ = 0;
  std::jthread thread_;
};

// The text of a control, or the caption of a window.
std::wstring WindowText(HWND window);

// What a message box says, in UTF-8.
std::string MessageText(HWND message_box);

}  // namespace quorvanta::test
