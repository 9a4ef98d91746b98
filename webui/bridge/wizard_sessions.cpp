#include "webui/bridge/wizard_sessions.h"

#include "foundation/system/immortal.h"

namespace quorvanta {

void PinboardWizardSession::SetEditedFormula(std::wstring formula) {
  const ExclusiveLock hold(lock_);
  edited_formula_ = std::move(formula);
}

void PinboardWizardSession::Accept() {
  // Only its own thread may end a dialog, so it is sent what its OK button would send.
  const SharedLock hold(lock_);
  if (dialog_) PostMessageW(dialog_, WM_COMMAND, IDOK, 0);
}

std::optional<std::wstring> PinboardWizardSession::End() {
  const ExclusiveLock hold(lock_);
  dialog_ = nullptr;
  return std::move(edited_formula_);
}

CurrentWizards& TheCurrentWizards() {
  static Immortal<CurrentWizards> wizards;
  return *wizards;
}

}  // namespace quorvanta
