#include "webui/window/commands.h"

#include <optional>
#include <string>

#include "addin/excel/excel_api.h"
#include "webui/routes/web_server.h"
#include "webui/window/cell_formula.h"
#include "webui/window/dlg_pinboard_wizard.h"
#include "webui/window/dlg_select_profile.h"
#include "webui/window/dlg_upload_wizard.h"
#include "webui/window/shell.h"
#include "webui/window/wizard_frame.h"

namespace quorvanta {
namespace {

// Starts the web server if need be. When it cannot start, tells the user and gives nothing.
std::optional<std::wstring> PageAddress(const wchar_t* page, PageKey key = PageKey::Browser) {
  if (std::optional<std::wstring> address = WebServer_OpeningAddress(page, key)) return address;
  ShowWarning(GetActiveWindow(),
              L"This page cannot be shown, because the add-in's local web server could not "
              L"start.\n\nAnother program, or another Excel, may be using its port. Close that "
              L"program, or set \"webserverport\" to 0 in "
              L"%APPDATA%\\Quorvanta\\QuorvantaExcel\\config.json. Then restart Excel.");
  return std::nullopt;
}

void OpenInBrowser(const wchar_t* page) {
  if (const auto address = PageAddress(page)) Shell_OpenUrl(*address);
}

}  // namespace

void OpenConfigurationPage() { OpenInBrowser(L"QuorvantaExcelConfig.htm"); }

void OpenLogPage() { OpenInBrowser(L"QuorvantaExcelLog.htm"); }

void SwitchServer() {
  // Without an owner to disable, the dialog would let the user work on in the middle of a command.
  if (DlgSelectProfile().DoModal(GetActiveWindow())) CallExcel(xlcCalculateNow);
}

void RunPinboardWizard() {
  const auto address = PageAddress(L"pinboardwizard.htm", PageKey::Dialog);
  if (!address) return;
  const WizardFrame frame;
  DlgPinboardWizard wizard(*address);
  if (wizard.DoModal(frame.ExcelWindow()) && wizard.EditedFormula()) {
    WriteCellFormula(wizard.ActiveCell(), *wizard.EditedFormula());
  }
}

void RunUploadWizard() {
  const auto address = PageAddress(L"uploadwizard.htm", PageKey::Dialog);
  if (!address) return;
  const WizardFrame frame;
  DlgUploadWizard(*address).DoModal(frame.ExcelWindow());
}

}  // namespace quorvanta
