#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/system/slot_table.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/area.h"
#include "tests/support/addin_imports.h"
#include "tests/support/config_files.h"
#include "tests/support/event_listener.h"
#include "tests/support/planted_files.h"
#include "tests/support/stand_in_excel.h"

#include <shellapi.h>

namespace quorvanta::test {
namespace {

// Runs under support/with_virtual_adapter.py, whose only adapter is 00-0C-29-12-34-56. An address
// that begins with 00 is not taken from the adapter list, so the add-in asks ipconfig for it.
TEST(WithVirtualAdapter, OpeningRunsAndLoadsNothingFromTheCurrentFolder) {
  PlantInCurrentFolder({L"ipconfig.exe", L"wmic.exe", L"pelvane.dll", L"xolint64.dll"});
  const std::filesystem::path addin_folder = ScratchFolder() + L"addin";
  const std::wstring addin = addin_folder / L"QuorvantaExcel64.xll";
  std::filesystem::create_directory(addin_folder);
  std::filesystem::copy_file(BuiltXllPath(), addin);
  // The stand-in event sender lies where it belongs, beside the add-in.
  std::filesystem::copy_file(ProgramFolder() + L"event_sender.dll", addin_folder / L"pelvane.dll");

  // A service that wants an event for each new flow error, and its shim library.
  static constexpr QueryExchangeSettings kSettings{
      .flags = static_cast<uint32_t>(ServiceFlag::SendEvents) |
               static_cast<uint32_t>(ServiceFlag::UseShimLibrary)};
  static QueryExchangeArea area{.settings = &kSettings};
  VekpIndex_Set(kQueryExchangeSlot, &area);
  static std::string machine;
  EventListener* const listener = [](ByteSpan packet, int, ByteSpan) {
    ZarnLibClient event;
    event.AttachTxBuffer(packet, Attach::Reference);
    machine = event.GetFieldText(106).value_or("none");
  };
  VekpIndex_Set(kEventListenerSlot, reinterpret_cast<void*>(listener));

  WriteProfile("main", {{"127.0.0.1:9"}});
  StandInExcel excel(addin);
  // A browser that cannot be started is a flow error, whose event tells the address found.
  using ShellExecute = BOOL WINAPI(SHELLEXECUTEINFOW*);
  ShellExecute* const refuse = [](SHELLEXECUTEINFOW*) -> BOOL { return FALSE; };
  RedirectImport(GetModuleHandleW(addin.c_str()), L"shell32.dll", "ShellExecuteExW",
                 reinterpret_cast<void*>(refuse));
  EXPECT_EQ(excel.RunCommand(L"ExcelCalls_ViewLog"), 1);

  EXPECT_EQ(machine, "000C29123456");
  EXPECT_THAT(PlantedFilesUsed(), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvanta::test
