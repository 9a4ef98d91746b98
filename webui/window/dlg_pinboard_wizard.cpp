#include "webui/window/dlg_pinboard_wizard.h"

#include "addin/excel/xloper_text.h"
#include "webui/bridge/excel_call.h"
#include "webui/window/cell_formula.h"
#include "webui/window/resource_ids.h"

namespace quorvanta {
namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr Milliseconds kTimerPeriod{100};

}  // namespace

DlgPinboardWizard::DlgPinboardWizard(std::wstring page_address)
    : Dialog(IDD_PINBOARD_WIZARD), page_address_(std::move(page_address)) {}

void DlgPinboardWizard::OnInitDialog() {
  active_cell_ = CallExcel(xlfActiveCell);
  session_ = std::make_shared<PinboardWizardSession>(Window(), XlOper_RefText(active_cell_),
                                                     ReadCellFormula(active_cell_));
  TheExcelCallQueue().Open();
  TheCurrentWizards().pinboard.Set(session_);

  web_view_ = std::make_shared<WebViewControl>(Control(IDC_PINBOARD_PAGE), page_address_);
  web_view_->CreateNow();
  SetTimer(Window(), kTimerId, ToTimeout(kTimerPeriod), nullptr);
}

void DlgPinboardWizard::OnSize(SIZE client) {
  if (web_view_) web_view_->Resize(client);
}

void DlgPinboardWizard::OnTimer() {
  // Excel may pump messages while it evaluates, and must not be called again from within that.
  if (std::exchange(calling_excel_, true)) return;
  TheExcelCallQueue().RunOldest(
      [this](std::string_view request) { return ExcelCall_Execute(request, active_cell_); });
  calling_excel_ = false;
}

void DlgPinboardWizard::OnDestroy() {
  TheCurrentWizards().pinboard.Set(nullptr);

  // The formula is taken first: one that is finished without Excel has its references in quotes.
  if (session_) edited_formula_ = session_->End();
  TheExcelCallQueue().Close();
  web_view_.reset();
}

}  // namespace quorvanta
