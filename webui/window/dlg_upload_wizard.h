#pragma once

#include <memory>
#include <string>

#include "webui/window/dialog.h"
#include "webui/window/web_view_control.h"

namespace quorvanta {

// Shows the upload page, for which it reads the first rows of the sheet in front as it opens.
class DlgUploadWizard final : public Dialog {
 public:
  explicit DlgUploadWizard(std::wstring page_address);

 private:
  void OnInitDialog() override;
  void OnDestroy() override;

  const std::wstring page_address_;
  std::shared_ptr<WebViewControl> web_view_;
};

}  // namespace quorvanta
