// Requests to the local web server, damaged at random and sent over a real socket.
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "tests/e2e/damaged_input_fixture.h"
#include "tests/support/excel_window.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_sheet.h"
#include "tests/support/stand_in_web_view.h"
#include "webui/http/web_request.h"

namespace quorvanta::test {
namespace {

constexpr std::string_view kDocuments[] = {"/excelconfig.json",  "/excelstats.json?a=%41&b#c",
                                           "/excelerrors.json",  "/pinboardwizard.json",
                                           "/uploadwizard.json", "/rr/quorvantaexcellog.htm"};

struct Posting {
  std::string_view route;
  std::string_view json;
};

constexpr Posting kSettingChanges[] = {
    {"/setconfig", R"({"addr":"system.autoupdatedaymask","value":31})"},
    {"/setconfig", R"({"addr":"server[0].node[0].pass","value":"sesame"})"},
    {"/setconfig", R"({"addr":"server[0].refserver","value":["a","b"]})"},
    {"/setconfig", R"({"addr":"server[*new*]","value":{"name":"east","ip":"http://h:81"}})"},
};

constexpr Posting kWizardCalls[] = {
    {"/excelcall", R"({"readcell":"R1C1","indirect":"$B$2"})"},
    {"/excelcall", R"({"tryformula":{"pinboard":"echo","p1":"A1","p2":"a\"b","p6":12}})"},
    {"/setpinboardwizard", R"({"pinboard":"echo","p1":"A1","p3":"-7"})"},
    {"/setpinboardwizard", R"({"formula":"=A1+1"})"},
};

class DamagedRequests : public DamagedInputFixture {
 protected:
  // With the key of the pages, which the damage may hit too.
  std::string Request(std::string_view method, std::string_view target,
                      std::string_view body = {}) const {
    return std::string(method) + " " + std::string(target) +
           " HTTP/1.1\r\nHost: localhost:80\r\nContent-Type: application/json\r\n" + web.KeyLine() +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
  }

  std::string DamagedPost(Mutator& mutator, const Posting& posting) const {
    return Request("POST", posting.route, mutator.DamageJson(posting.json));
  }

  // Through the dialog that `command` opens, as its page: the dialogs' key opens every route, so
  // the damage meets no refusal of the browser's key on a wizard's route, which would end the
  // connection.
  void TakeTheDialogsKey(const wchar_t* command, const wchar_t* title) {
    const StandInSheet sheet(Excel());
    StandInWebView browser;
    ExcelWindow window(Excel());
    const HWND wizard = window.OpenDialog(command, title);
    ASSERT_TRUE(web.SignIn(Utf8ToWide(browser.WaitForCall("Navigate "))));
    window.Finish(wizard, IDCANCEL);
  }

  // The server must close when the client has, and have said nothing but whole responses, each of
  // them a page or JSON. Gives their number.
  int CountResponsesTo(const std::string& requests) const {
    RawClient client(web.Port());
    client.Send(requests);

    // Responses are framed like requests, with the status in the place of the path.
    WebRequestReader responses;
    responses.Append(client.Finish());
    int count = 0;
    for (; const std::optional<WebRequest> response = responses.Next(); ++count) {
      EXPECT_THAT(response->path, testing::AnyOf("200", "400", "403", "404", "405"));
      if (response->body.empty() || response->headers.at("content-type") == "text/html") continue;
      EXPECT_PRED1(IsUtf8Json, response->body);
    }
    EXPECT_TRUE(responses.IsIdle());
    return count;
  }
};

TEST_F(DamagedRequests, AnyBytesGetWholeResponsesOrNone) {
  Run(150, [&](Mutator& mutator) {
    const Posting& change = mutator.OneOf(kSettingChanges);
    std::string requests = Request("GET", mutator.OneOf(kDocuments));
    requests += Request("POST", change.route, change.json);
    CountResponsesTo(mutator.Damage(requests));
  });
}

TEST_F(DamagedRequests, ADamagedTargetOrChangeIsAnsweredAndTheConnectionGoesOn) {
  TakeTheDialogsKey(L"ExcelCalls_UploadToServer", L"Upload Sheet to Server");
  Run(80, [&](Mutator& mutator) {
    const std::string target = mutator.Damage(mutator.OneOf(kDocuments));
    std::string requests = Request("GET", Before(target, "\r\n"));
    requests += DamagedPost(mutator, mutator.OneOf(kSettingChanges));
    EXPECT_EQ(CountResponsesTo(requests + Request("GET", "/excelconfig.json")), 3);
  });
}

TEST_F(DamagedRequests, TheOpenWizardAnswersEveryDamagedCall) {
  StandInSheet sheet(Excel());
  StandInWebView browser;
  ExcelWindow window(Excel());
  sheet.SetValue(L"A1", L"caf\u00E9");
  window.OpenDialog(L"ExcelCalls_PinboardWizard", L"Pinboard Wizard");
  ASSERT_TRUE(web.SignIn(Utf8ToWide(browser.WaitForCall("Navigate "))));
  Run(20, [&](Mutator& mutator) {
    EXPECT_EQ(CountResponsesTo(DamagedPost(mutator, mutator.OneOf(kWizardCalls))), 1);
  });
}

}  // namespace
}  // namespace quorvanta::test
