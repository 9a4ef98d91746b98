#pragma once

#include <memory>
#include <string>

#include "webui/window/webview2.h"

namespace quorvanta {

// A browser inside a control of a dialog, showing one page. It is set up step by step while the
// dialog pumps messages; when a step fails, the control stays empty. Make it with make_shared: a
// step may complete after the dialog has dropped it. Belongs to the dialog's thread.
class WebViewControl : public std::enable_shared_from_this<WebViewControl> {
 public:
  WebViewControl(HWND host, std::wstring address) : host_(host), address_(std::move(address)) {}
  ~WebViewControl();

  // Begins the set-up. Without a WebView2 runtime it tells the user so.
  void CreateNow();

  // Gives the control and the page in it a new size. Does nothing until the browser is there.
  void Resize(SIZE size);

 private:
  friend void WebViewControl_OnEnvironmentCreated(WebViewControl& control, HRESULT result,
                                                  IUnknown* delivered);
  friend void WebViewControl_OnControllerCreated(WebViewControl& control, HRESULT result,
                                                 ICoreWebView2Controller* controller);
  void SetUpView();
  void OnScriptAdded(HRESULT result, const wchar_t* script_id);

  // A handler that runs the step, if this control is still there by then.
  template <typename Handler, typename Step>
  ComPtr<Handler> Then(Step step);

  const ComApartment apartment_;
  const HWND host_;
  const std::wstring address_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  bool resizing_ = false;
};

// The first two steps of the set-up, which the runtime calls back.
void WebViewControl_OnEnvironmentCreated(WebViewControl& control, HRESULT result,
                                         IUnknown* delivered);
void WebViewControl_OnControllerCreated(WebViewControl& control, HRESULT result,
                                        ICoreWebView2Controller* controller);

}  // namespace quorvanta
