#include <gmock/gmock.h>

#include "foundation/system/file.h"
#include "foundation/text/ascii.h"
#include "tests/support/async_handle.h"
#include "tests/support/excel_thread.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;
using Texts = std::vector<std::wstring>;

// The tables of a library that is loaded but not opened.
class Image {
 public:
  explicit Image(const std::wstring& path) : library_(LoadLibraryW(path.c_str())) {}

  std::vector<std::string> Exports() const {
    const auto* table = Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
    std::vector<std::string> names;
    for (const DWORD name : std::span(At<DWORD>(table->AddressOfNames), table->NumberOfNames)) {
      names.push_back(At<char>(name));
    }
    return names;
  }

  std::vector<std::string> Imports() const {
    std::vector<std::string> names;
    for (auto* entry = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
         entry->Name != 0; ++entry) {
      names.push_back(LowerCased(At<char>(entry->Name)));
    }
    return names;
  }

 private:
  template <typename T>
  const T* At(DWORD offset) const {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(library_.Get()) + offset);
  }

  template <typename T>
  const T* Directory(int index) const {
    const auto* headers = At<IMAGE_NT_HEADERS64>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
    return At<T>(headers->OptionalHeader.DataDirectory[index].VirtualAddress);
  }

  ModuleHandle library_;
};

TEST(Opening, TheFileExportsSixteenNamesAndNeedsOnlyWindows) {
  const Image image(BuiltXllPath());
  EXPECT_THAT(image.Exports(),
              UnorderedElementsAre(
                  "xlAutoOpen", "xlAutoRegister12", "xlAutoFree12", "SetExcel12EntryPt",
                  "FuncPinboard", "FuncDataSelect", "FuncGetExtract", "FuncGetBulkArray",
                  "FuncDataSelectionEdit", "ExcelCalls_SetupServer", "ExcelCalls_SwitchServer",
                  "ExcelCalls_UploadToServer", "ExcelCalls_PinboardWizard", "ExcelCalls_ViewLog",
                  "ExcelCalls_EventOnCalcEnd", "ExcelCalls_EventOnCalcCan"));
  EXPECT_THAT(
      image.Imports(),
      testing::IsSubsetOf({"advapi32.dll", "bcrypt.dll", "comctl32.dll", "crypt32.dll",
                           "dbghelp.dll", "dnsapi.dll", "gdi32.dll", "iphlpapi.dll", "kernel32.dll",
                           "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "user32.dll",
                           "winhttp.dll", "wintrust.dll", "ws2_32.dll"}));
}

TEST(Opening, RegistersCommandsFunctionsAndEventsInOrder) {
  StandInExcel excel;
  const std::wstring path = BuiltXllPath();
  const auto command = [&](const wchar_t* name) {
    return Texts{path, name, L"A", name, L"", L"2"};
  };
  const auto function = [&](Texts head, const wchar_t* category, const Texts& helps) {
    head.insert(head.begin(), path);
    head.insert(head.end(), {L"1", category, L"Text", L"", L"Values from Reporting Server"});
    head.insert(head.end(), helps.begin(), helps.end());
    return head;
  };

  const std::vector<Texts> expected = {
      command(L"ExcelCalls_ViewLog"),
      command(L"ExcelCalls_SetupServer"),
      command(L"ExcelCalls_SwitchServer"),
      command(L"ExcelCalls_PinboardWizard"),
      command(L"ExcelCalls_UploadToServer"),
      function({L"FuncPinboard", L">CCCCCCCCCCX!$", L"Pinboard",
                L"Cell Name,P1,P2,P3,P4,P5,P6,Row,Column,Server Override"},
               L"RodudeDazo",
               {L"Name of Pinboard Cell", L"Parameter 1 (optional)", L"Parameter 2 (optional)",
                L"Parameter 3 (optional)", L"Parameter 4 (optional)", L"Parameter 5 (optional)",
                L"Parameter 6 (optional)", L"Row (optional)", L"Column (optional)",
                L"Server override (optional) "}),
      function({L"FuncDataSelect", L">CCCCX!$", L"QuorvantaDataSelection",
                L"Select,Filter 1,Filter 2,Server Override"},
               L"Quorvanta Retail",
               {L"Data to select", L"Filter 1 (optional)", L"Filter 2 (optional)",
                L"Server override (optional) "}),
      function({L"FuncGetExtract", L">CCCCCCCCX$", L"QuorvantaValue",
                L"Data Selection,Field,Index,Index Type,Presentation,Field 2,Index 2,Index Type 2"},
               L"Quorvanta Retail",
               {L"Cell containing data selection", L"Field to return", L"Index", L"Index Type",
                L"Presentation", L"Field 2", L"Index 2", L"Index Type 2"}),
      {L"ExcelCalls_EventOnCalcEnd", L"1"},
      {L"ExcelCalls_EventOnCalcCan", L"2"},
      function({L"FuncGetBulkArray", L">CCCX$", L"QuorvantaBulkValue",
                L"Data Selection,Number of Rows,Columns"},
               L"Quorvanta Retail", {L"Data to return", L"Row Count", L"Column Headings"}),
      function({L"FuncDataSelectionEdit", L">CCCCCCCCX$", L"QuorvantaDataSelectionEdit",
                L"Command Keyword,Number of Rows,Key Field,Data Field,Parameters"},
               L"Quorvanta Retail",
               {L"Command Keyword", L"Row Count", L"Key Field", L"Data Field", L"Parameters",
                L"DataSelection 1", L"DataSelection 2", L"DataSelection 3"}),
  };
  EXPECT_EQ(excel.Registrations(), expected);
  EXPECT_EQ(CellValue::From(*excel.Export<XLOPER12*(XLOPER12*)>("xlAutoRegister12")(nullptr)),
            kValueError);
}

TEST(Opening, TwiceRegistersAgainAndLeavesOneMenuWhateverTheSettingsHold) {
  ASSERT_TRUE(ReplaceFileContents(DataFolder() + L"config.json", "{not json"));
  StandInExcel excel;
  const size_t registered = excel.Registrations().size();
  EXPECT_EQ(excel.Open(), 1);
  EXPECT_EQ(excel.Registrations().size(), 2 * registered);

  ASSERT_EQ(excel.Menus().size(), 1u);
  EXPECT_EQ(excel.Menus()[0].Text(),
            L"{&Quorvanta Retail, , , Quorvanta Excel Interface, ; "
            L"&Pinboard Wizard, ExcelCalls_PinboardWizard, , "
            L"Visual designer to help create pinboard formulas, ; "
            L"Switch &Server, ExcelCalls_SwitchServer, , "
            L"Change to use a different server to resolve information, ; "
            L"&Upload to Server, ExcelCalls_UploadToServer, , "
            L"Upload the contents of sheet to the server, ; "
            L"&View Logs, ExcelCalls_ViewLog, , "
            L"View internal logs, statistics and error messages, ; "
            L"&Configure Server, ExcelCalls_SetupServer, , Setup connection to Retail Servers, }");
}

TEST(Opening, PinsTheModuleAndKeepsTheHostsOwnCallback) {
  StandInExcel excel;
  excel.Export<void(ExcelCallback*)>("SetExcel12EntryPt")(
      [](int, int, XLOPER12**, XLOPER12*) { return xlretFailed; });
  excel.Unload();
  for (const wchar_t* function : {L"Pinboard", L"QuorvantaDataSelection", L"QuorvantaValue",
                                  L"QuorvantaBulkValue", L"QuorvantaDataSelectionEdit"}) {
    EXPECT_EQ(excel.Calculate({function}), kNullError);
  }
}

// The other tests prove little unless the stand-in does object.
TEST(StandInExcel, ObjectsToWhatExcelWouldNotBear) {
  StandInExcel excel;
  const CellAddress cell;
  const auto answer = [&](const XLOPER12& value) {
    CallExcel(xlAsyncReturn, AsyncHandleOper(1), value);
    return excel.TakeFaults();
  };
  wchar_t too_long = kMaxExcelTextLength + 1;
  EXPECT_THAT(answer(NumberOper(1)), ElementsAre(HasSubstr("twice")));
  EXPECT_THAT(answer({{.array = {nullptr, 0, 2}}, xltypeMulti})[0], HasSubstr("empty"));
  EXPECT_THAT(answer({{.str = &too_long}, xltypeStr})[0], HasSubstr("32767"));

  CallExcel(xlfCaller);
  EXPECT_THAT(excel.TakeFaults(), ElementsAre(HasSubstr("may not")));

  const ExcelThread event_thread;
  CallExcel(xlcCalculateNow);
  EXPECT_THAT(excel.TakeFaults(), ElementsAre(HasSubstr("not registered as a command")));

  const ExcelThread calculation_thread(&cell);
  CallExcel(xlGetName);
  EXPECT_THAT(excel.TakeFaults(), ElementsAre(HasSubstr("may not")));

  XLOPER12 never_freed;
  const XLOPER12 reference = CellOper(0, 0);
  Excel12(xlSheetNm, &never_freed, std::array{&reference});
  EXPECT_THAT(excel.TakeFaults(), ElementsAre(HasSubstr("xlFree")));
}

}  // namespace
}  // namespace quorvanta::test
