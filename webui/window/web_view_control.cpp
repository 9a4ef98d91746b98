/*
 * Sets up a WebView2 browser inside a dialog control through a chain of asynchronous steps.
 * CreateNow asks for an environment, whose callback asks for a controller, whose callback runs
 * SetUpView; that adds a start-up script, and OnScriptAdded finally loads the page. Each step
 * begins only when the one before has succeeded, and the callbacks need the dialog's thread to
 * pump messages. They hold the control weakly, so one that arrives after the control is gone does
 * nothing.
 */
#include "webui/window/web_view_control.h"

#include <shlobj.h>

#include "protocol/diagnostics/flow_error.h"
#include "webui/window/dialog.h"
#include "webui/window/webview2_runtime.h"

namespace quorvanta {
namespace {

constexpr uint32_t kFlowNoHostWindow = 0x35B763E0;

void ExplainMissingRuntime(HWND owner) {
  if (!AskYesOrNo(owner,
                  L"A required Windows component is not present (WebView2 runtime).   Would you "
                  L"like to try automatically installing this now?\n\nThis may take a couple of "
                  L"minutes")) {
    return;
  }
  ShowWarning(owner,
              L"A problem was encountered attempting the download. \n\nPlease vist "
              L"https://developer.microsoft.com/microsoft-edge/webview2 and run the file it "
              L"downloads");
}

// The runtime's own choice lies beside Excel's executable, where users may not write.
std::wstring UserDataFolder() {
  ComText local;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, local.Put()))) return L".\\";
  return std::wstring(local.Get()) + L"\\Quorvanta\\QuorvantaExecl";
}

void EnableScripts(ICoreWebView2& view) {
  ComPtr<ICoreWebView2Settings> settings;
  // The runtime's default settings then stay in force, and the set-up goes on.
  if (FAILED(view.get_Settings(settings.Put()))) return;
  settings->put_IsScriptEnabled(TRUE);
  settings->put_AreDefaultScriptDialogsEnabled(TRUE);
  settings->put_IsWebMessageEnabled(TRUE);
}

// Pages talk to the add-in through the web server alone, so what they tell the window is dropped.
void WebViewControl_OnNavigationStarting(ICoreWebView2*,
                                         ICoreWebView2NavigationStartingEventArgs* event) {
  // The runtime allocates the text for its caller, and ComText frees it.
  ComText address;
  event->get_Uri(address.Put());
}

void WebViewControl_OnWebMessageReceived(ICoreWebView2*,
                                         ICoreWebView2WebMessageReceivedEventArgs* event) {
  ComText message;
  event->TryGetWebMessageAsString(message.Put());
}

void WebViewControl_OnScriptCompleted(HRESULT, const wchar_t*) {}

// The handlers go when the browser is closed.
void Listen(ICoreWebView2& view) {
  // A token serves only to remove a handler, which is not done here, so both calls can share one.
  EventToken unwanted;
  // Make's reference ends with this statement. The browser takes one of its own, which keeps the
  // handler alive.
  view.add_NavigationStarting(NavigationHandler::Make(WebViewControl_OnNavigationStarting).Get(),
                              &unwanted);
  view.add_WebMessageReceived(WebMessageHandler::Make(WebViewControl_OnWebMessageReceived).Get(),
                              &unwanted);
}

}  // namespace

// The step may be a free function that takes the control first or a member function, as
// std::invoke calls both alike. The locked pointer also keeps the control alive until the step
// returns, even if the dialog drops it meanwhile.
template <typename Handler, typename Step>
ComPtr<Handler> WebViewControl::Then(Step step) {
  return Handler::Make([weak = weak_from_this(), step](auto... arguments) {
    if (const auto control = weak.lock()) std::invoke(step, *control, arguments...);
  });
}

// Close shuts the browser down while the interfaces are still held. The members then go in reverse
// order of declaration: the view, the controller, and last the apartment, which must outlive every
// COM reference released here.
WebViewControl::~WebViewControl() {
  if (controller_) controller_->Close();
}

// The control must already belong to a shared_ptr. Otherwise weak_from_this gives an empty
// pointer, and no step would ever run.
void WebViewControl::CreateNow() {
  if (!host_) {
    RSFlow_ErrorGle(kFlowNoHostWindow);
    return;
  }
  SetWindowTextW(host_, L"");  // Its caption is for the dialog editor, not for the user.

  const CreateWebViewEnvironment create_environment = FindWebView2Runtime();
  if (!create_environment) return ExplainMissingRuntime(GetParent(host_));

  ShowScrollBar(host_, SB_BOTH, FALSE);
  UpdateWindow(host_);
  create_environment(UserDataFolder().c_str(),
                     Then<EnvironmentHandler>(WebViewControl_OnEnvironmentCreated).Get());
}

void WebViewControl_OnEnvironmentCreated(WebViewControl& control, HRESULT result,
                                         IUnknown* delivered) {
  if (FAILED(result) || !delivered) return;
  ComPtr<ICoreWebView2Environment> environment;
  // The environment arrives as a bare IUnknown and has to be asked for the wanted interface. If it
  // lacks that, the pointer stays null, which the next line tests.
  delivered->QueryInterface(kEnvironmentId, reinterpret_cast<void**>(environment.Put()));
  if (!environment) return;
  environment->CreateCoreWebView2Controller(
      control.host_, control.Then<ControllerHandler>(WebViewControl_OnControllerCreated).Get());
}

void WebViewControl_OnControllerCreated(WebViewControl& control, HRESULT result,
                                        ICoreWebView2Controller* controller) {
  if (FAILED(result) || !controller) return;
  // The controller is only lent for this call. Wrapping it without Retain would later release a
  // reference that the control never had.
  control.controller_ = ComPtr<ICoreWebView2Controller>::Retain(controller);
  if (SUCCEEDED(controller->get_CoreWebView2(control.view_.Put())) && control.view_)
    control.SetUpView();
}

void WebViewControl::SetUpView() {
  // Settings take effect with the next navigation, so they are made before OnScriptAdded starts
  // one.
  EnableScripts(*view_.Get());
  RECT client{};
  // Client coordinates start at 0, 0, so the browser fills the whole host window.
  GetClientRect(host_, &client);
  controller_->put_Bounds(client);
  controller_->put_IsVisible(TRUE);  // The dialog was still hidden when the set-up began.
  Listen(*view_.Get());

  // The script is in force only once it has been added, so the page waits for that.
  view_->AddScriptToExecuteOnDocumentCreated(
      L"Object.freeze(Object);", Then<ScriptAddedHandler>(&WebViewControl::OnScriptAdded).Get());
}

void WebViewControl::OnScriptAdded(HRESULT result, const wchar_t*) {
  if (FAILED(result)) return;
  view_->Navigate(address_.c_str());
  view_->ExecuteScript(L"window.document.URL;",
                       ScriptRunHandler::Make(WebViewControl_OnScriptCompleted).Get());
}

void WebViewControl::Resize(SIZE size) {
  // The order of the two tests matters: without a controller the flag must not be set, since
  // nothing would clear it. The flag drops a nested call, because SetWindowPos sends messages that
  // may lead back here.
  if (!controller_ || std::exchange(resizing_, true)) return;
  SetWindowPos(host_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  RECT bounds{};
  controller_->get_Bounds(&bounds);
  // Left and top are 0 from SetUpView, so the size can serve as right and bottom: 800 by 600 gives
  // {0, 0, 800, 600}.
  controller_->put_Bounds({bounds.left, bounds.top, size.cx, size.cy});
  resizing_ = false;
}

}  // namespace quorvanta
