/*
 * Runs a dialog resource modally and turns its window messages into calls of a C++ object's
 * virtual handlers. DoModal sends the object along as the creation parameter, Procedure stores it
 * in the window at WM_INITDIALOG, and from then on messages find it there and pass through Handle.
 * An exception from a handler stops at the guard in Procedure, and the message then counts as not
 * handled.
 */
#include "webui/window/dialog.h"

#include "foundation/system/exception_barrier.h"
#include "foundation/system/module.h"

namespace quorvanta {
namespace {

constexpr wchar_t kMessageCaption[] = L"Quorvanta Retail";

}  // namespace

bool Dialog::DoModal(HWND owner) {
  // A dialog that could not be created gives 0 or -1, which counts as not OK.
  return DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(resource_id_), owner, Procedure,
                         reinterpret_cast<LPARAM>(this)) == IDOK;
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lparam);
    // Set before Handle runs, because OnInitDialog needs Window() and Control().
    reinterpret_cast<Dialog*>(lparam)->window_ = window;
  }
  // A few messages come before WM_INITDIALOG.
  auto* const dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  bool handled = false;
  if (dialog) RunGuarded([&] { handled = dialog->Handle(message, wparam, lparam); });
  return handled;
}

bool Dialog::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // Needs a guard of its own: the one in Procedure would swallow the exception but leave a
      // half-built dialog open.
      if (!RunGuarded([this] { OnInitDialog(); })) EndDialog(window_, IDCANCEL);
      return true;
    case WM_COMMAND:
      return OnCommand(LOWORD(wparam));
    case WM_SIZE:
      // The low word is the width: 0x01E00280 gives 640 by 480.
      OnSize({LOWORD(lparam), HIWORD(lparam)});
      return false;
    case WM_TIMER:
      OnTimer();
      return false;
    case WM_DESTROY:
      OnDestroy();
      return false;
    default:
      return false;
  }
}

bool Dialog::OnCommand(int id) {
  if (id != IDOK && id != IDCANCEL) return false;
  // When this throws, EndDialog is not reached and the dialog stays open.
  if (id == IDOK) OnOK();
  EndDialog(window_, id);
  return true;
}

void ShowWarning(HWND owner, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), kMessageCaption, MB_OK | MB_ICONWARNING);
}

bool AskYesOrNo(HWND owner, const std::wstring& question) {
  return MessageBoxW(owner, question.c_str(), kMessageCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace quorvanta
