#include <gmock/gmock.h>

#include <future>

#include "addin/config/addin_context.h"
#include "foundation/text/code_page.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/excel_window.h"
#include "tests/support/stand_in_sheet.h"
#include "tests/support/stand_in_web_view.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr wchar_t kEarlierFormula[] = L"=SUM(A1,$B$2)";

class PinboardWizard : public testing::Test {
 protected:
  PinboardWizard() {
    sheet_.SetFormula(L"C5", kEarlierFormula);
    sheet_.Select(L"C5");
  }

  // The page in the dialog is played by `dialog_`, which follows the address that the dialog was
  // sent to.
  HWND Open() {
    const size_t earlier = browser_.Calls().size();
    const HWND wizard =
        window_.OpenDialog(excel_.MenuMacro(L"Pinboard Wizard"), L"Pinboard Wizard");
    EXPECT_TRUE(dialog_.SignIn(Utf8ToWide(browser_.WaitForCall("Navigate ", earlier))));
    return wizard;
  }

  void Set(const std::string& body) {
    EXPECT_EQ(dialog_.Post("/setpinboardwizard", body).status, 400);
  }

  // Runs a whole wizard whose page posts these members, and gives the cell's formula.
  std::wstring Submit(const std::string& members) {
    Open();
    Set("{" + members + R"(,"close":true})");
    window_.WaitForCommand();
    return sheet_.FormulaOf(L"C5");
  }

  std::string Call(const std::string& body) {
    const HttpResponse response = dialog_.Post("/excelcall", body);
    EXPECT_EQ(response.status, 200) << body;
    return response.body;
  }

  void AddServer(const DataServer& server) {
    WriteProfile("main", {{server.Url()}});
    excel_.Open();
  }

  WebClient web_;
  WebClient dialog_{web_.Port()};
  StandInExcel excel_;
  StandInSheet sheet_{excel_};
  StandInWebView browser_;
  ExcelWindow window_{excel_};
};

TEST_F(PinboardWizard, HoldsExcelAndIsReachedByItsRoutesOnlyWhileItIsOpen) {
  const LONG_PTR excels_procedure = GetWindowLongPtrW(window_.Handle(), GWLP_WNDPROC);
  const HWND wizard = Open();
  EXPECT_EQ(dialog_.Get("/pinboardwizard.json").body,
            R"({"data":{"plevel":)" + std::to_string(kBuildNumber) +
                R"js(,"rlevel":0.0,"cell":"R5C3","srcformula":"=SUM(A1,$B$2)"}})js");
  EXPECT_FALSE(window_.MessagesAreOn());
  EXPECT_FALSE(IsWindowEnabled(window_.Handle()));
  EXPECT_NE(GetWindowLongPtrW(window_.Handle(), GWLP_WNDPROC), excels_procedure);
  SendMessageW(window_.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"passed on"));
  EXPECT_EQ(WindowText(window_.Handle()), L"passed on");

  window_.Finish(wizard, IDCANCEL);
  EXPECT_TRUE(window_.MessagesAreOn());
  EXPECT_EQ(GetWindowLongPtrW(window_.Handle(), GWLP_WNDPROC), excels_procedure);
  EXPECT_EQ(dialog_.Get("/pinboardwizard.json").body,
            R"({"errormessage":"Pinboard Wizard not active"})");
  Set(R"({"formula":"=1","close":1})");
  EXPECT_EQ(sheet_.FormulaOf(L"C5"), kEarlierFormula);
}

TEST_F(PinboardWizard, NeitherAnotherProgramNorTheBrowserCanReadACellOrWriteAFormula) {
  const WebClient stranger(web_.Port(), WebClient::Proof::None);
  // The browser's key opens the pages and the other routes, but none of the wizards'.
  EXPECT_EQ(web_.Get("/excelconfig.json").status, 200);
  const HWND wizard = Open();
  for (const WebClient* client : {&stranger, static_cast<const WebClient*>(&web_)}) {
    EXPECT_EQ(client->Post("/excelcall", R"({"readcell":"C5"})").status, 403);
    EXPECT_EQ(client->Post("/setpinboardwizard", R"({"formula":"=1","close":true})").status, 403);
    EXPECT_EQ(client->Get("/pinboardwizard.json").status, 403);
    EXPECT_EQ(client->Get("/uploadwizard.json?x=1").status, 403);
  }
  EXPECT_EQ(dialog_.Get("/excelconfig.json").status, 200);

  EXPECT_THAT(Call(R"({"readcell":"C5"})"), testing::StartsWith(R"({"readcell":)"));
  window_.Finish(wizard, IDCANCEL);
  EXPECT_EQ(sheet_.FormulaOf(L"C5"), kEarlierFormula);
}

TEST_F(PinboardWizard, BuildsTheFormulaAndEntersItIntoTheCell) {
  const std::pair<std::string, std::wstring> cases[] = {
      {R"("pinboard":"X","p3":"word")", LR"(=pinboard("X",,,"word"))"},
      {R"("pinboard":"X","p1":42,"p2":"-7","p3":"0","p4":"B2","p5":"$D$9","p6":"ZZZZ1")",
       LR"(=pinboard("X",42,-7,0,B2,$D$9,"ZZZZ1"))"},
      {R"("pinboard":"X","p1":"Sheet2!A1","p2":"A1:B2","p3":"1.5")",
       LR"(=pinboard("X","Sheet2!A1","A1:B2","1.5"))"},
      // As numbers, Excel would change or refuse these.
      {R"("pinboard":"X","p1":"0012345678905","p2":"1234567890123456","p3":"-")",
       LR"(=pinboard("X","0012345678905","1234567890123456","-"))"},
      {R"("pinboard":"a\"b","p1":"\")&A1&(\"")", LR"(=pinboard("a""b",""")&A1&("""))"},
      {R"("formula":"=A1+1","pinboard":"X")", L"=A1+1"},
  };
  for (const auto& [members, formula] : cases) EXPECT_EQ(Submit(members), formula) << members;
}

TEST_F(PinboardWizard, LeavesTheCellAloneUnlessAGoodFormulaIsAccepted) {
  window_.Finish(Open(), IDOK);

  const HWND cancelled = Open();
  Set(R"({"formula":"=1","close":"0"})");
  Set("[]");
  window_.Finish(cancelled, IDCANCEL);

  EXPECT_EQ(Submit(R"("pinboard":"","p1":"x")"), kEarlierFormula);
  EXPECT_EQ(Submit(R"("formula":"=\"unfinished")"), kEarlierFormula);
  EXPECT_THAT(web_.Errors(), IsEmpty());

  const std::string longest = "=" + std::string(1126, '1');
  EXPECT_EQ(Submit(R"("formula":")" + longest + "1\""), kEarlierFormula);
  EXPECT_EQ(web_.Errors().size(), 1u);
  EXPECT_EQ(Submit(R"("formula":")" + longest + "\""), WidenBytes(longest));
}

TEST_F(PinboardWizard, CarriesAnyUnicodeFromTheCellToThePageAndBack) {
  const std::wstring formula = L"=pinboard(\"café € 東京 😀\",A1)";
  sheet_.SetFormula(L"C5", formula);
  const HWND wizard = Open();
  const JsonDocument data = dialog_.Data("/pinboardwizard.json");
  EXPECT_EQ(StringOf(data["srcformula"]), WideToUtf8(formula));

  sheet_.SetValue(L"C5", 0);
  Set(R"({"formula":)" + ToJsonText(data["srcformula"]) + "}");
  window_.Finish(wizard, IDOK);
  EXPECT_EQ(sheet_.FormulaOf(L"C5"), formula);
  EXPECT_EQ(Submit(R"("pinboard":"café € 東京 😀","p1":"A1")"), formula);
}

TEST_F(PinboardWizard, ReadsCellsAndTestsReferencesForThePage) {
  sheet_.SetValue(L"A1", 2.5);
  sheet_.SetValue(L"A2", L"café €");
  sheet_.SetValue(L"A3", L"A1");
  sheet_.Select(L"F9");
  Open();

  const std::pair<std::string, std::string> cases[] = {
      {R"({"readcell":"A1"})", R"({"readcell":2.5})"},
      {R"({"readcell":"R2C1"})", R"({"readcell":"café €"})"},
      {R"({"readcell":"R3C1"})", R"({"readcell":2.5})"},
      {R"({"readcell":"B7"})", R"({"readcell":""})"},
      {R"({"readcell":"nowhere"})", R"({"readcell":null})"},
      {R"({"indirect":"B2","readcell":["A1"]})", R"({"readcell":[],"indirect":{"xltype":1024}})"},
      {R"({"indirect":"nowhere"})", R"({"indirect":{"xltype":16}})"},
      {R"({"tryformula":"=1","other":1})", "{}"},
  };
  for (const auto& [request, reply] : cases) EXPECT_EQ(Call(request), reply);
  EXPECT_EQ(dialog_.Post("/excelcall", "[]").status, 400);
  EXPECT_THAT(sheet_.Evaluated(), IsEmpty());
}

TEST_F(PinboardWizard, PreviewsWhatTheEnteredFormulaWillGive) {
  const DataServer server;
  AddServer(server);
  sheet_.SetValue(L"A1", 12);
  sheet_.SetValue(L"A2", LR"(5" nail")&EXEC("x)");
  const std::string parts = R"("pinboard":"echo","p1":"A1","p2":"A2","p4":"007","p5":"a\"b")";
  const std::wstring expected = LR"(p1=12;p2=5" nail")&EXEC("x;p4=007;p5=a"b)";

  const HWND wizard = Open();
  JsonDocument reply;
  ASSERT_TRUE(ParseJson(Call(R"({"tryformula":{)" + parts + "}}"), reply));
  ASSERT_TRUE(reply["tryformula"].IsString());
  EXPECT_EQ(Utf8ToWide(StringOf(reply["tryformula"])), expected);
  window_.Finish(wizard, IDCANCEL);

  Submit(parts);
  EXPECT_EQ(sheet_.ValueOf(L"C5"), expected);
}

TEST_F(PinboardWizard, TriesAllSixArgumentsAndNoFormulaThatIsTooLong) {
  Open();
  Call(R"({"tryformula":{"pinboard":"X"}})");
  EXPECT_EQ(Call(R"({"tryformula":{"pinboard":")" + std::string(1127, 'x') + "\"}}"),
            R"({"tryformula":null})");
  EXPECT_THAT(sheet_.Evaluated(), ElementsAre(LR"(=pinboard("X",,,,,,))"));
}

// Excel is asked about each of the six references in turn. At the first, the user presses OK.
TEST_F(PinboardWizard, ClosingEndsTheWaitsOfItsRoutesAndEntersNothingHalfBuilt) {
  const HWND wizard = Open();
  Set(R"({"formula":"=1"})");
  excel_.Serve(xlfIndirect, [=](StandInExcel::Arguments, XLOPER12& result) {
    PostMessageW(wizard, WM_COMMAND, IDOK, 0);
    result = CellOper(0, 0);
    return xlretSuccess;
  });

  auto route = std::async(std::launch::async, [this] {
    Set(R"({"pinboard":"X","p1":"A1","p2":"A2","p3":"A3","p4":"A4","p5":"A5","p6":"A6"})");
  });
  window_.WaitForCommand();
  EXPECT_EQ(route.wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(sheet_.FormulaOf(L"C5"), kEarlierFormula);
}

}  // namespace
}  // namespace quorvanta::test
