#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/system/environment.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"
#include "tests/support/excel_window.h"
#include "tests/support/stand_in_sheet.h"
#include "tests/support/stand_in_web_view.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr wchar_t kCommand[] = L"ExcelCalls_PinboardWizard";
constexpr wchar_t kCaption[] = L"Pinboard Wizard";
constexpr int kHost = 1004;

constexpr std::string_view kTicket = "?ticket=";

// The calls, with each ticket left out: they are drawn at random.
std::vector<std::string> WithoutTickets(std::vector<std::string> calls) {
  // Cuts the call just behind the marker, so "Navigate ...?ticket=81f" ends in "?ticket=". Calls
  // without a ticket stay whole.
  for (std::string& call : calls) {
    if (const size_t ticket = call.find(kTicket); ticket != std::string::npos) {
      call.resize(ticket + kTicket.size());
    }
  }
  return calls;
}

std::wstring CopyOfTheAddin() {
  // copy_file throws if the target exists, so the scratch folder must not hold a copy from an
  // earlier test.
  const std::wstring path = ScratchFolder() + L"QuorvantaExcel64.xll";
  std::filesystem::copy_file(BuiltXllPath(), path);
  return path;
}

// The order of the members matters: sheet_ and window_ are built on excel_, so they have to come
// after it, and they are destroyed before it.
class WebView : public testing::Test {
 protected:
  WebClient web_;
  StandInExcel excel_{CopyOfTheAddin()};
  StandInSheet sheet_{excel_};
  ExcelWindow window_{excel_};
};

TEST_F(WebView, LoadsThePageIntoTheHostOnceObjectIsFrozen) {
  StandInWebView browser;
  const HWND wizard = window_.OpenDialog(kCommand, kCaption);
  // The script call is the last of the start-up, so all calls before it are recorded by now. A
  // resize sent earlier would race the start-up and could change the list below.
  browser.WaitForCall("ExecuteScript");
  RECT host;
  GetClientRect(GetDlgItem(wizard, kHost), &host);

  SendMessageW(wizard, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
  RECT resized;
  GetClientRect(GetDlgItem(wizard, kHost), &resized);
  EXPECT_EQ(resized.right, 640);
  window_.Finish(wizard, IDCANCEL);

  // The comparison covers the order as well: the freezing script has to be added before Navigate,
  // and the host's first size is set before Show. The second Bounds stems from the WM_SIZE sent
  // above.
  const std::vector<std::string> expected = {
      "Environment " + WideToUtf8(EnvironmentVariable(L"LOCALAPPDATA")) +
          "\\Quorvanta\\QuorvantaExecl",
      "Controller in 1004",
      "Setting 4=1",
      "Setting 8=1",
      "Setting 6=1",
      StringPrintf("Bounds 0,0,%ld,%ld", host.right, host.bottom),
      "Show",
      "add_NavigationStarting",
      "add_WebMessageReceived",
      "ScriptAdded Object.freeze(Object);",
      StringPrintf("Navigate http://localhost:%d/rr/pinboardwizard.htm?ticket=", web_.Port()),
      "ExecuteScript window.document.URL;",
      "Bounds 0,0,640,480",
      "Close",
  };
  EXPECT_EQ(WithoutTickets(browser.Calls()), expected);
}

TEST_F(WebView, UsesALoaderThatLiesBesideTheAddin) {
  // The folder is the one that CopyOfTheAddin copies the add-in to, so the loader and the add-in
  // are neighbours.
  StandInWebView browser(ScratchFolder());
  const HWND wizard = window_.OpenDialog(L"ExcelCalls_UploadToServer", L"Upload Sheet to Server");
  EXPECT_THAT(
      browser.WaitForCall("Navigate "),
      StartsWith(StringPrintf("http://localhost:%d/rr/uploadwizard.htm?ticket=", web_.Port())));
  EXPECT_THAT(browser.Calls(), Contains("Controller in 1005"));
  window_.Finish(wizard, IDOK);
}

TEST_F(WebView, StaysEmptyWhenAStepFailsOrCompletesAfterTheDialogHasClosed) {
  StandInWebView browser;
  WebViewState& state = browser.State();
  const auto is_idle = [&] { return state.steps_under_way == 0; };
  const std::pair<WebViewStep, const char*> steps[] = {
      {WebViewStep::Environment, "Environment"},
      {WebViewStep::Controller, "Controller"},
      {WebViewStep::Script, "add_WebMessageReceived"},
  };
  // Each step is tried twice. First it is held until its dialog has closed, then released to
  // complete with no dialog left; after that it fails while the dialog is open.
  for (const auto& [step, call_that_begins_it] : steps) {
    // The round before left its own step failing, which would end the start-up before it reached
    // this round's step.
    state.failing = WebViewStep::None;
    state.held = step;
    HWND wizard = window_.OpenDialog(kCommand, kCaption);
    browser.WaitForCall(call_that_begins_it);
    window_.Finish(wizard, IDCANCEL);
    state.held = WebViewStep::None;
    // Waits for the late completion, so that it cannot run into the dialog opened next.
    ASSERT_TRUE(Eventually(is_idle));

    state.failing = step;
    wizard = window_.OpenDialog(kCommand, kCaption);
    ASSERT_TRUE(Eventually(is_idle));
    // The start-up has ended at the failed step, so the dialog has to take a resize without a
    // finished browser.
    SendMessageW(wizard, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    window_.Finish(wizard, IDCANCEL);
  }
  // The record spans all rounds, so one navigation in any of the six dialogs would show here.
  EXPECT_THAT(browser.Calls(), Not(Contains(StartsWith("Navigate"))));
}

TEST_F(WebView, WithoutARuntimeSaysSoAndLeavesTheDialogOpen) {
  constexpr wchar_t kMessage[] = L"Quorvanta Retail";
  for (const int answer : {IDNO, IDYES}) {
    // The message box comes up before the wizard does, so the command is awaited by the caption of
    // the box.
    const HWND question = window_.OpenDialog(kCommand, kMessage);
    EXPECT_THAT(MessageText(question), HasSubstr("not present (WebView2 runtime)"));
    window_.Press(question, answer);
    // Yes brings one more box with advice, No goes straight on. Both answers must end with the
    // wizard open.
    if (answer == IDYES) {
      const HWND advice = window_.WaitForDialog(kMessage);
      EXPECT_THAT(MessageText(advice), HasSubstr("Please vist https://"));
      window_.Press(advice, IDOK);
    }
    window_.Finish(window_.WaitForDialog(kCaption), IDCANCEL);
  }
}

}  // namespace
}  // namespace quorvanta::test
