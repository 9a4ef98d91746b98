// The pages of the two wizards in a real browser, while their dialogs are open.

#include <gmock/gmock.h>

#include "foundation/text/code_page.h"
#include "tests/e2e/pinboard_fixture.h"
#include "tests/support/browser.h"
#include "tests/support/excel_window.h"
#include "tests/support/stand_in_sheet.h"
#include "tests/support/stand_in_web_view.h"

namespace quorvanta::test {
namespace {

using testing::HasSubstr;

constexpr PageSize kPinboardWizardSize{1196, 592};

// Excel is there only after Open(), so the sheet and the window are optionals filled in the
// constructor's body. web_view_ is a plain member and thus built before that body runs, ahead of
// any dialog.
class WizardPage : public PinboardFixture {
 protected:
  WizardPage() {
    Open();
    sheet_.emplace(*excel_);
    window_.emplace(*excel_);
  }

  // Opens the wizard on C5, which holds the formula.
  void OpenWizard(const std::string& formula) {
    sheet_->SetFormula(L"C5", Utf8ToWide(formula));
    sheet_->Select(L"C5");
    // Counted before the dialog opens, so that the wait skips the Navigate calls of earlier
    // dialogs in the same test, whose tickets belong to those dialogs.
    const size_t calls = web_view_.Calls().size();
    window_->OpenDialog(L"ExcelCalls_PinboardWizard", L"Pinboard Wizard");
    VisitAsTheDialog(calls);
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(browser_.Shows("body:has(#actions:not([hidden])) h1", "for C5"));
  }

  // Goes where the dialog sent its browser since it had been asked `calls` things.
  void VisitAsTheDialog(size_t calls) {
    browser_.Visit(Utf8ToWide(web_view_.WaitForCall("Navigate ", calls)));
  }

  std::string FormulaAfterWizard() {
    // The command has to end before the cell is read, or C5 might still show the formula from
    // before.
    window_->WaitForCommand();
    browser_.Leave();
    return WideToUtf8(sheet_->FormulaOf(L"C5"));
  }

  StandInWebView web_view_;
  std::optional<StandInSheet> sheet_;
  std::optional<ExcelWindow> window_;
  Browser browser_{kPinboardWizardSize};
};

TEST_F(WizardPage, BuildsAFormulaThatReachesTheCellAndComesBackUnchanged) {
  const std::string text = R"(café € "<img src=//elsewhere/>", 6)";
  // Shows how each field is written: quotes inside a text are doubled, the unfilled p2 keeps its
  // place as ",,", B2 stays a reference and -7 a number, while 007 is quoted, since as a number it
  // would lose its zeros.
  const std::string formula =
      R"(=pinboard("echo","café € ""<img src=//elsewhere/>"", 6",,B2,-7,"007"))";
  sheet_->SetValue(L"B2", 12);
  OpenWizard("");
  browser_.Fill("#pinboard", "echo");
  browser_.Fill("#p1", text);
  browser_.Fill("#p3", "B2");
  browser_.Fill("#p4", "-7");
  browser_.Fill("#p5", "007");
  // The preview shows p3=12, the value set in B2, and not the name of the cell.
  EXPECT_TRUE(browser_.Shows("#result", ";p3=12;p4=-7;p5=007"));
  EXPECT_EQ(browser_.Text("#formula"), formula);
  EXPECT_EQ(browser_.Text("#p3_kind"), "The value in B2");
  browser_.Press("Enter");
  ASSERT_EQ(FormulaAfterWizard(), formula);

  OpenWizard(formula);
  EXPECT_EQ(browser_.Text("#p1"), text);
  // An emptied last field takes its comma along, so the formula ends at -7, unlike the empty p2 in
  // the middle.
  browser_.Fill("#p5", "");
  browser_.Click("#insert");
  EXPECT_EQ(FormulaAfterWizard(),
            R"(=pinboard("echo","café € ""<img src=//elsewhere/>"", 6",,B2,-7))");
}

TEST_F(WizardPage, AFormulaThatThePartsWouldChangeIsEditedAsText) {
  // Split into fields and joined again, these would not come back the same. The text "B2", for
  // one, would return as a reference, just as the B2 filled into p3 above did. The page therefore
  // opens them as text, and inserting must give back the same characters.
  for (const std::string formula : {
           R"(=pinboard("echo",1,,,,,,,,"main"))",
           R"(=pinboard("echo","B2"))",
           R"(=pinboard("echo",1.50))",
           R"(=pinboard("echo",B2&"x"))",
           R"(=pinboard(B2))",
           R"(=pinboard("sum",1)+pinboard("sum",2))",
       }) {
    OpenWizard(formula);
    EXPECT_EQ(browser_.Text("#formula_text"), formula);
    browser_.Click("#insert");
    EXPECT_EQ(FormulaAfterWizard(), formula);
  }

  OpenWizard(R"(=pinboard("sum",1))");
  browser_.Click("#switch");
  EXPECT_TRUE(browser_.Shows("#formula_text", R"(=pinboard("sum",1))"));
  browser_.Fill("#formula_text", R"(=2*pinboard("sum",1))");
  // The product does not fit the fields, so the page refuses to switch back and stays with the
  // text, which is then inserted as it stands.
  browser_.Click("#switch");
  EXPECT_TRUE(browser_.Shows("#status", "cannot hold"));
  browser_.Click("#insert");
  EXPECT_EQ(FormulaAfterWizard(), R"(=2*pinboard("sum",1))");
}

TEST_F(WizardPage, TheCellKeepsItsWorkUnlessAFormulaIsInserted) {
  OpenWizard("=SUM(A1,B2)");
  EXPECT_EQ(browser_.Text("#source"), "=SUM(A1,B2)");
  // The cell holds no pinboard call, so no name is filled in and the insert is refused. The dialog
  // stays open after each refusal, which lets the test go on in the same page.
  browser_.Click("#insert");
  EXPECT_TRUE(browser_.Shows("#status", "Name a pinboard first"));
  browser_.Fill("#pinboard", "unheard.of");
  browser_.Press("Tab");
  EXPECT_TRUE(browser_.Shows("#result[data-tone=bad]", " "));
  // That makes 1201 characters, more than the 1127 that the message allows.
  browser_.Fill("#p1", std::string(1200, 'x') + " ");
  browser_.Press("Enter");
  EXPECT_TRUE(browser_.Shows("#status", "at most 1127"));
  browser_.Click("#cancel");
  EXPECT_EQ(FormulaAfterWizard(), "=SUM(A1,B2)");

  OpenWizard(R"(=pinboard("sum",1))");
  browser_.Fill("#p2", "2");
  EXPECT_TRUE(browser_.Shows("#result", "3"));
  // The preview has already shown 1 + 2 = 3, yet Escape must leave the cell with its old formula.
  browser_.Press("Escape");
  EXPECT_EQ(FormulaAfterWizard(), R"(=pinboard("sum",1))");

  // This address carries no ticket from a dialog, so the page has no wizard to work for.
  browser_.Visit(web_.Port(), "pinboardwizard.htm");
  EXPECT_TRUE(browser_.Shows("#problem", "The wizard is not open"));
}

TEST_F(WizardPage, TheUploadPagePreviewsTheRowsAndSaysThatNothingIsUploaded) {
  // Does the opening by hand, because OpenWizard would put a formula into C5 and the sheet has to
  // be empty at first.
  const auto open_upload = [this] {
    const size_t calls = web_view_.Calls().size();
    const HWND dialog =
        window_->OpenDialog(L"ExcelCalls_UploadToServer", L"Upload Sheet to Server");
    VisitAsTheDialog(calls);
    return dialog;
  };
  const HWND dialog = open_upload();
  EXPECT_TRUE(browser_.Shows("main", "This sheet is empty"));
  window_->Finish(dialog, IDCANCEL);

  sheet_->SetValue(L"B2", L"<img src=//elsewhere/>");
  sheet_->SetValue(L"C2", L"café €");
  sheet_->SetValue(L"B3", 100);
  sheet_->SetValue(L"C3", 2.5);
  open_upload();
  ASSERT_TRUE(browser_.Shows("h1", "[Book1]Front"));
  // Cells are parted by tabs and rows by line breaks, starting at B2, the first filled cell, not
  // at A1. The markup must come out as text.
  EXPECT_EQ(browser_.Text("#rows"), "<img src=//elsewhere/>\tcafé €\n100\t2.5");
  EXPECT_THAT(browser_.Text("main"), HasSubstr("Nothing is uploaded"));
  EXPECT_THAT(browser_.Posts(), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvanta::test
