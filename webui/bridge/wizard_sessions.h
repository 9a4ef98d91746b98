// What an open wizard shares with the routes of its page. A route holds on to the session, never to
// the dialog, so closing a wizard has no route to wait for. Any thread may use these.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/sync/synchronized.h"

namespace quorvanta {

class PinboardWizardSession {
 public:
  PinboardWizardSession(HWND dialog, std::string cell, std::wstring source_formula)
      : cell_(std::move(cell)), source_formula_(std::move(source_formula)), dialog_(dialog) {}

  // The active cell as "R5C2", and its formula in A1 style, when the wizard opened.
  const std::string& Cell() const { return cell_; }
  const std::wstring& SourceFormula() const { return source_formula_; }

  void SetEditedFormula(std::wstring formula);

  // Has the dialog end itself with OK, unless it has ended.
  void Accept();

  // Called by the dialog as it ends. Gives the edited formula, if the page has sent one.
  std::optional<std::wstring> End();

 private:
  const std::string cell_;
  const std::wstring source_formula_;

  SlimLock lock_;  // Guards all below.
  HWND dialog_;
  std::optional<std::wstring> edited_formula_;
};

// The sheet that was in front when the wizard opened.
struct UploadWizardSession {
  uint64_t sheet_id = 0;
  std::wstring sheet_name;
  std::vector<std::vector<std::wstring>> rows;  // The first few of its used range.
};

// Each is null while its wizard is not open.
struct CurrentWizards {
  Synchronized<std::shared_ptr<PinboardWizardSession>> pinboard;
  Synchronized<std::shared_ptr<const UploadWizardSession>> upload;
};

CurrentWizards& TheCurrentWizards();

}  // namespace quorvanta
