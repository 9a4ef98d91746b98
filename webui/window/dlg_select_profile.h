#pragma once

#include <string>
#include <vector>

#include "webui/window/dialog.h"

namespace quorvanta {

// Lists the server profiles. OK makes the selected one the active server, and drops the data
// selections, which hold the rows of the server before.
class DlgSelectProfile final : public Dialog {
 public:
  DlgSelectProfile();

 private:
  void OnInitDialog() override;
  void OnOK() override;

  std::vector<std::string> names_;  // By row, in UTF-8.
};

}  // namespace quorvanta
