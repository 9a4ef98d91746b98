#pragma once

#include <memory>
#include <optional>
#include <string>

#include "addin/excel/excel_api.h"
#include "webui/bridge/wizard_sessions.h"
#include "webui/window/dialog.h"
#include "webui/window/web_view_control.h"

namespace quorvanta {

// Shows the page on which a pinboard formula for the active cell is put together. While it is open,
// it runs the Excel calls that pages ask for.
class DlgPinboardWizard final : public Dialog {
 public:
  explicit DlgPinboardWizard(std::wstring page_address);

  // Once the dialog has ended: the cell that it was opened on, and the formula in A1 style if the
  // page sent one.
  const XLOPER12& ActiveCell() const { return active_cell_; }
  const std::optional<std::wstring>& EditedFormula() const { return edited_formula_; }

 private:
  void OnInitDialog() override;
  void OnSize(SIZE client) override;
  void OnTimer() override;
  void OnDestroy() override;

  const std::wstring page_address_;
  ExcelValue active_cell_;
  std::shared_ptr<PinboardWizardSession> session_;
  std::shared_ptr<WebViewControl> web_view_;
  std::optional<std::wstring> edited_formula_;
  bool calling_excel_ = false;
};

}  // namespace quorvanta
