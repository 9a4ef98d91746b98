// Modal dialogs and message boxes. They belong to Excel's thread.
#pragma once

#include <string>

#include "foundation/system/win32.h"

namespace quorvanta {

// A dialog from the add-in's resources. Nothing that a handler throws reaches Windows.
class Dialog {
 public:
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Shows the dialog until it ends. True when it ended with OK.
  bool DoModal(HWND owner);

 protected:
  explicit Dialog(int resource_id) : resource_id_(resource_id) {}
  ~Dialog() = default;

  HWND Window() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }

 private:
  // Before the dialog is seen. It is cancelled when this throws.
  virtual void OnInitDialog() = 0;

  // Before the dialog ends with OK.
  virtual void OnOK() {}

  virtual void OnSize(SIZE /*client*/) {}
  virtual void OnTimer() {}

  // However the dialog ends, while its controls are still there.
  virtual void OnDestroy() {}

  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  bool Handle(UINT message, WPARAM wparam, LPARAM lparam);
  bool OnCommand(int id);

  const int resource_id_;
  HWND window_ = nullptr;
};

// Message boxes under the add-in's name.
void ShowWarning(HWND owner, const std::wstring& text);
bool AskYesOrNo(HWND owner, const std::wstring& question);

}  // namespace quorvanta
