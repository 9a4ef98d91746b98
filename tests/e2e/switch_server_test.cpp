/*
 * Drives the Switch Server dialog with keys and buttons, and checks what OK and Cancel leave
 * behind: the selections, the open calls, the saved settings and the number of recalculations.
 * Tests open the dialog through OpenSwitch and end it with Finish. In the fixture a second server
 * describes every product as 'Elsewhere', so a description tells which server gave it.
 */
#include "tests/e2e/selection_fixture.h"
#include "tests/support/excel_thread.h"
#include "tests/support/excel_window.h"
#include "webui/window/resource_ids.h"

#include <commctrl.h>

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

HWND OpenSwitch(StandInExcel& excel, ExcelWindow& window) {
  return window.OpenDialog(excel.MenuMacro(L"Switch Server"), L"Select Server");
}

// "Active|main", with a star behind the selected row.
std::vector<std::wstring> ListedServers(HWND dialog) {
  const HWND list = GetDlgItem(dialog, IDC_SERVER_LIST);
  std::vector<std::wstring> rows;
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    // A text of more than 31 characters would be cut here.
    wchar_t status[32], name[32];
    ListView_GetItemText(list, row, 0, status, std::size(status));
    ListView_GetItemText(list, row, 1, name, std::size(name));
    const bool selected = ListView_GetItemState(list, row, LVIS_SELECTED);
    rows.push_back(std::wstring(status) + L'|' + name + (selected ? L"*" : L""));
  }
  return rows;
}

void SelectNextRow(HWND dialog) {
  SendDlgItemMessageW(dialog, IDC_SERVER_LIST, WM_KEYDOWN, VK_DOWN, 0);
}

class SwitchServer : public SelectionFixture {
 protected:
  SwitchServer() {
    other.Execute("update products set description = 'Elsewhere'");
    WriteProfile("nörd €", {{other.Url()}});
    WriteSettings(R"({"activeserver":"main"})");
  }

  DataServer other;
};

TEST_F(SwitchServer, CancelChangesNothingAndOkAlwaysCalculatesAfresh) {
  ExcelWindow window(Excel());
  const std::string products = Load("products");

  HWND dialog = OpenSwitch(Excel(), window);
  EXPECT_THAT(ListedServers(dialog), ElementsAre(L"Active|main*", L"|nörd €"));
  SelectNextRow(dialog);
  window.Finish(dialog, IDCANCEL);
  EXPECT_EQ(window.Calculations(), 0);
  EXPECT_EQ(Calculate(Value(products, "description", "1")), Description(1));

  dialog = OpenSwitch(Excel(), window);
  // The row chosen before Cancel is forgotten. OK therefore confirms the server that is active
  // already, and still the selections are dropped.
  EXPECT_THAT(ListedServers(dialog), ElementsAre(L"Active|main*", L"|nörd €"));
  window.Finish(dialog, IDOK);
  EXPECT_EQ(window.Calculations(), 1);
  EXPECT_EQ(Calculate(Bulk(products, "1", "pid")), L"ERROR. Data Selection is unknown");
}

TEST_F(SwitchServer, WhileASelectionLoadsLeavesNoCallOpenAndNoRowOfTheOldServer) {
  ExcelWindow window(Excel());
  server.Hold();
  const Formula selection = Selection({"products"});
  const std::string loading = TextOf(selection);
  const auto waiting = Excel().Begin(Value(loading, "description", "3"));
  // The request must have reached the first server before the switch, or the selection might load
  // from the other one.
  ASSERT_TRUE(Eventually([&] { return server.RequestCount() == 1; }));

  const HWND dialog = OpenSwitch(Excel(), window);
  SelectNextRow(dialog);
  window.Finish(dialog, IDOK);
  EXPECT_EQ(window.Calculations(), 1);
  EXPECT_THAT(ReadFileContents(SettingsPath()).value(), HasSubstr(R"("activeserver":"nörd €")"));

  server.Release();
  // The call made before the switch still gets the old server's value. The same selection loaded
  // afterwards has a new key and answers from the new server.
  EXPECT_EQ(waiting->Wait(), Description(3));
  const std::string reloaded = Load(selection);
  EXPECT_NE(KeyOf(reloaded), KeyOf(loading));
  ExpectAnswers({{Value(reloaded, "description", "3"), L"Elsewhere"},
                 {Value("products", "description", "3"), L"Elsewhere"}});
}

// Registered without its macro type, a command is a function to Excel.
TEST_F(SwitchServer, RegisteredAsAFunctionItMayNotAskForARecalculation) {
  ExcelWindow window(Excel());
  {
    // This object goes at the end of the block, before the dialog opens.
    const ExcelThread opening(ExcelThread::Role::Command);
    const wchar_t* const procedure = L"ExcelCalls_SwitchServer";
    CallExcel(xlfRegister, TextOper(BuiltXllPath()), TextOper(procedure), TextOper(L"A"),
              TextOper(procedure));
  }
  window.Finish(OpenSwitch(Excel(), window), IDOK);
  EXPECT_EQ(window.Calculations(), 0);
  EXPECT_THAT(Excel().TakeFaults(), ElementsAre(HasSubstr("not registered as a command")));
}

// Uses no fixture, so no profile or settings are written beforehand, and a settings file at the
// end would be the add-in's own.
TEST(SwitchServerWithoutServers, ShowsAnEmptyListAndOkSavesNothing) {
  StandInExcel excel;
  ExcelWindow window(excel);
  const HWND dialog = OpenSwitch(excel, window);
  EXPECT_THAT(ListedServers(dialog), IsEmpty());
  window.Finish(dialog, IDOK);
  EXPECT_FALSE(FileExists(SettingsPath()));
}

}  // namespace
}  // namespace quorvanta::test
