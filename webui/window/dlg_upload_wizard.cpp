/*
 * Takes a snapshot of the active sheet when the dialog opens and shows the upload page beside it.
 * OnInitDialog puts the sheet's id, name and first rows into the shared upload slot before it
 * starts the browser, so the session is there by the time the page loads. OnDestroy empties the
 * slot again. Later changes to the sheet do not reach the session.
 */
#include "webui/window/dlg_upload_wizard.h"

#include "addin/excel/excel_api.h"
#include "addin/excel/xloper_text.h"
#include "foundation/text/number_text.h"
#include "webui/bridge/wizard_sessions.h"
#include "webui/window/resource_ids.h"

namespace quorvanta {
namespace {

constexpr int32_t kPreviewRows = 6;

// What GET.DOCUMENT and GET.CELL are asked.
enum class UsedRange { FirstRow = 9, LastRow = 10, FirstColumn = 11, LastColumn = 12 };
constexpr int32_t kCellContents = 5;

// Counted from 1. An empty sheet gives 0.
int32_t Ask(UsedRange edge) {
  const ExcelValue answer = CallExcel(xlfGetDocument, IntOper(static_cast<int32_t>(edge)));
  // Any answer but a number, such as an error value, is treated like an empty sheet.
  return TypeOf(answer) == xltypeNum ? TruncatedInt(answer->val.num) : 0;
}

std::vector<std::vector<std::wstring>> ReadFirstRows() {
  const int32_t first_row = Ask(UsedRange::FirstRow);
  // With a used range from row 3 to row 40 this is min(40, 3 + 6 - 1) = 8, so rows 3 to 8 are
  // read.
  const int32_t last_row = std::min(Ask(UsedRange::LastRow), first_row + kPreviewRows - 1);
  const int32_t first_column = Ask(UsedRange::FirstColumn);
  const int32_t last_column = Ask(UsedRange::LastColumn);
  // Without this check an empty sheet would enter the loops with row 0 and ask for the cell at -1.
  if (first_row < 1 || first_column < 1) return {};

  std::vector<std::vector<std::wstring>> rows;
  for (int32_t row = first_row; row <= last_row; ++row) {
    std::vector<std::wstring>& texts = rows.emplace_back();
    for (int32_t column = first_column; column <= last_column; ++column) {
      // Ask counts from 1 but CellOper from 0: row 3, column 2 becomes (2, 1).
      const XLOPER12 cell = CellOper(row - 1, column - 1);
      texts.push_back(XlOper_ToWString(CallExcel(xlfGetCell, IntOper(kCellContents), cell)));
    }
  }
  return rows;
}

UploadWizardSession ReadActiveSheet() {
  const ExcelValue sheet = CallExcel(xlSheetId);
  if (TypeOf(sheet) != xltypeRef) return {};  // No workbook is open.
  // The id comes out of the reference that xlSheetId returned, and xlSheetNm takes that same
  // reference to give the name.
  return {.sheet_id = sheet->val.mref.idSheet,
          .sheet_name = XlOper_ToWString(CallExcel(xlSheetNm, sheet)),
          .rows = ReadFirstRows()};
}

}  // namespace

DlgUploadWizard::DlgUploadWizard(std::wstring page_address)
    : Dialog(IDD_UPLOAD_WIZARD), page_address_(std::move(page_address)) {}

void DlgUploadWizard::OnInitDialog() {
  TheCurrentWizards().upload.Set(std::make_shared<UploadWizardSession>(ReadActiveSheet()));
  web_view_ = std::make_shared<WebViewControl>(Control(IDC_UPLOAD_PAGE), page_address_);
  web_view_->CreateNow();
}

void DlgUploadWizard::OnDestroy() {
  TheCurrentWizards().upload.Set(nullptr);
  web_view_.reset();
}

}  // namespace quorvanta
