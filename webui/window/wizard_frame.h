#pragma once

#include "foundation/system/win32.h"

namespace quorvanta {

// What surrounds a wizard: Excel's own messages are off, and its main window shows the arrow in
// place of the hourglass of a running command. Excel's thread only, inside a command.
class [[nodiscard]] WizardFrame {
 public:
  WizardFrame();
  WizardFrame(const WizardFrame&) = delete;
  WizardFrame& operator=(const WizardFrame&) = delete;
  ~WizardFrame();

  // Null when Excel has never told which it is.
  HWND ExcelWindow() const { return excel_window_; }

 private:
  const HWND excel_window_;
};

}  // namespace quorvanta
