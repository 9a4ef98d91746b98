/*
 * Shows the configured servers in a two-column list and activates the one that is selected when
 * the user presses OK. OnInitDialog reads the configuration once and fills names_ and the list in
 * step, so a row's number is also its index in names_. OnOK relies on that, and the list must
 * therefore keep the order in which rows were added.
 */
#include "webui/window/dlg_select_profile.h"

#include <commctrl.h>

#include "addin/config/config.h"
#include "addin/config/json_readers.h"
#include "addin/config/server_list.h"
#include "addin/selection/selection_registry.h"
#include "foundation/text/code_page.h"
#include "webui/window/resource_ids.h"

namespace quorvanta {
namespace {

struct ListColumn {
  int index;
  const wchar_t* title;
  int pixels;
};

constexpr ListColumn kStatusColumn{0, L"Status", 100};
constexpr ListColumn kNameColumn{1, L"Name", 180};

// The flag is a number in the JSON. A server without it counts as inactive.
bool Json_GetActiveFlag(const JsonValue& server) { return Json_GetInt(server, "active", 0) != 0; }

void AddColumn(HWND list, const ListColumn& column) {
  // A copy, since pszText wants a pointer to text that is not const.
  std::wstring title = column.title;
  const LVCOLUMNW heading{
      .mask = LVCF_TEXT | LVCF_WIDTH, .cx = column.pixels, .pszText = title.data()};
  ListView_InsertColumn(list, column.index, &heading);
}

void AddRow(HWND list, std::wstring name, bool active) {
  std::wstring status = active ? L"Active" : L"";
  // The row count as index appends: with two rows present, the new one gets index 2.
  const LVITEMW item{.mask = LVIF_TEXT | LVIF_STATE,
                     .iItem = ListView_GetItemCount(list),
                     .state = active ? UINT{LVIS_SELECTED | LVIS_FOCUSED} : 0,
                     .stateMask = LVIS_SELECTED | LVIS_FOCUSED,
                     .pszText = status.data()};
  const int row = ListView_InsertItem(list, &item);
  // The inserted item carries only column 0, so the name can follow only once the row exists.
  ListView_SetItemText(list, row, kNameColumn.index, name.data());
  if (active) ListView_EnsureVisible(list, row, FALSE);
}

}  // namespace

// The list view class has to be registered before DoModal, or Windows could not create the
// dialog's control.
DlgSelectProfile::DlgSelectProfile() : Dialog(IDD_SELECT_PROFILE) {
  const INITCOMMONCONTROLSEX wanted{sizeof wanted, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&wanted);
}

void DlgSelectProfile::OnInitDialog() {
  const HWND list = Control(IDC_SERVER_LIST);
  AddColumn(list, kStatusColumn);
  AddColumn(list, kNameColumn);
  ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);

  JsonDocument config;
  // The list then stays empty, and OK changes nothing.
  if (!ParseJson(Config_ToJson(WrapInData::No), config)) return;
  for (const JsonValue& server : config["servers"].GetArray()) {
    names_.push_back(Json_GetString(server, "name"));
    AddRow(list, Utf8ToWide(names_.back()), Json_GetActiveFlag(server));
  }
}

void DlgSelectProfile::OnOK() {
  // Starting at -1 includes row 0 in the search. Without a selection the answer is -1; the dialog
  // still ends with OK.
  const int row = ListView_GetNextItem(Control(IDC_SERVER_LIST), -1, LVNI_SELECTED);
  if (row < 0) return;
  ServerList_Activate(names_.at(row), SaveSettings::Yes);
  // Comes after the activation, so the selections are kept if that throws.
  DataSelection_DropAll();
}

}  // namespace quorvanta
