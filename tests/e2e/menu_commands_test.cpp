#include <gmock/gmock.h>

#include "addin/config/addin_context.h"
#include "foundation/system/file.h"
#include "foundation/system/slot_table.h"
#include "foundation/system/socket.h"
#include "foundation/text/code_page.h"
#include "protocol/diagnostics/flow_error.h"
#include "tests/support/addin_imports.h"
#include "tests/support/excel_window.h"
#include "tests/support/stand_in_sheet.h"
#include "tests/support/stand_in_shell.h"
#include "tests/support/stand_in_web_view.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(MenuCommands, StartTheServerAndOpenItsPagesInTheBrowser) {
  static std::vector<uint32_t> flow_errors;
  FlowErrorHook* const hook = [](uint32_t flow_id, auto...) { flow_errors.push_back(flow_id); };
  VekpIndex_Set(kFlowErrorHookSlot, reinterpret_cast<void*>(hook));

  StandInExcel excel;
  StandInShell& shell = StandInShell::Installed();
  EXPECT_EQ(excel.RunCommand(L"ExcelCalls_SetupServer"), 1);
  shell.Refuse(true);
  EXPECT_EQ(excel.RunCommand(L"ExcelCalls_ViewLog"), 1);
  shell.Refuse(false);
  EXPECT_THAT(flow_errors, ElementsAre(720181018));

  const std::vector<std::wstring> opened = shell.Opened();
  const uint16_t port = ParseHttpUrl(opened.at(0)).value().endpoint.port;
  const std::wstring pages = L"http://localhost:" + std::to_wstring(port) + L"/rr/";
  const auto page_of = [&](const std::wstring& address) {
    const size_t ticket = address.find(L"?ticket=");
    EXPECT_EQ(address.size() - ticket, 8u + 64u) << address;
    return address.substr(0, ticket);
  };
  EXPECT_EQ(page_of(opened.at(0)), pages + L"QuorvantaExcelConfig.htm");
  EXPECT_EQ(page_of(opened.at(1)), pages + L"QuorvantaExcelLog.htm");
  EXPECT_NE(opened[0], opened[1]);
  EXPECT_EQ(WebClient(port).Get("/rr/QuorvantaExcelLog.htm").status, 200);
}

// The log gives what the user needs to learn why no browser came: the shell's own result and the
// system's last error.
TEST(MenuCommands, ABrowserThatWouldNotStartIsLoggedWithWhy) {
  ASSERT_TRUE(ReplaceFileContents(L"FLowLogAll.txt", ""));
  StandInExcel excel;
  StandInShell& shell = StandInShell::Installed();
  shell.Refuse(true);
  EXPECT_EQ(excel.RunCommand(L"ExcelCalls_ViewLog"), 1);
  shell.Refuse(false);

  const std::string log = ReadFileContents(L"FLowLogAll.txt").value_or("");
  EXPECT_THAT(log, HasSubstr(",720181018,E,1155,0,"));
  EXPECT_THAT(log, HasSubstr("The shell would not open the address: SE_ERR_NOASSOC (31)"));
}

TEST(MenuCommands, SaySoWhenTheServerCouldNotStart) {
  const WebClient web;
  const SocketHandle rival = OpenSocket(AF_INET, SOCK_STREAM);
  const sockaddr_in address = LoopbackIpv4(web.Port());
  ASSERT_EQ(bind(rival.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(rival.Get(), 1), 0);

  StandInExcel excel;
  StandInShell& shell = StandInShell::Installed();
  ExcelWindow window(excel);
  for (const wchar_t* command : {L"ExcelCalls_SetupServer", L"ExcelCalls_ViewLog",
                                 L"ExcelCalls_PinboardWizard", L"ExcelCalls_UploadToServer"}) {
    const HWND message = window.OpenDialog(command, L"Quorvanta Retail");
    EXPECT_THAT(MessageText(message), HasSubstr("web server could not start"));
    window.Finish(message, IDOK);
  }
  EXPECT_THAT(shell.Opened(), IsEmpty());
}

TEST(MenuCommands, UploadShowsThePageTheFirstSixRowsOfTheUsedRange) {
  const WebClient web;
  const WebClient dialog(web.Port());
  StandInExcel excel;
  StandInSheet sheet(excel);
  StandInWebView browser;
  ExcelWindow window(excel);
  const auto preview = [&] {
    const size_t earlier = browser.Calls().size();
    const HWND wizard = window.OpenDialog(L"ExcelCalls_UploadToServer", L"Upload Sheet to Server");
    EXPECT_TRUE(dialog.SignIn(Utf8ToWide(browser.WaitForCall("Navigate ", earlier))));
    const std::string json = dialog.Get("/uploadwizard.json").body;
    window.Finish(wizard, IDOK);
    return json;
  };
  const std::string head = R"({"data":{"plevel":)" + std::to_string(kBuildNumber) +
                           R"(,"rlevel":0.0,"sheetid":"1","sheetname":"[Book1]Front","rows":)";
  EXPECT_EQ(preview(), head + "[]}}");

  sheet.SetValue(L"B3", L"café € 東京");
  sheet.SetValue(L"C4", 2.5);
  sheet.SetValue(L"B8", L"sixth");
  sheet.SetValue(L"B9", L"seventh");
  EXPECT_EQ(preview(), head + R"([["café € 東京",""],["","2.500000"],["",""],["",""],["",""],)"
                              R"(["sixth",""]]}})");
  EXPECT_EQ(dialog.Get("/uploadwizard.json").body,
            R"({"errormessage":"Upload Wizard not active"})");
  EXPECT_TRUE(window.MessagesAreOn());
}

}  // namespace
}  // namespace quorvanta::test
