#include "protocol/diagnostics/machine_id.h"

#include <gmock/gmock.h>

#include "foundation/system/mac_address.h"
#include "protocol/client/zarn_lib_client.h"
#include "tests/support/planted_files.h"

namespace quorvanta {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

std::string SampleOutput(const SystemCommand& command) {
  if (command == SystemCommand{L"ipconfig.exe", "/all  "}) {
    return "Ethernet adapter Ethernet:\r\n\r\n"
           "   Physical Address. . . . . . . . . : 00-15-5D-01-02-03\r\n"
           "   Physical Address. . . . . . . . . : 00-00-00-00-00-00-00-E0\r\n"
           "   PHYSICAL ADDRESS. . . . . . . . . : AC-DE-48-00-11-22\r\n";
  }
  if (command == SystemCommand{L"wbem\\wmic.exe", "path win32_diskdrive get /format:list"}) {
    return "\r\r\n\r\r\n"
           "Caption=First\r\r\nModel=First disk\r\r\nSerialNumber=S1  \r\r\n\r\r\n\r\r\n"
           "Caption=Card reader\r\r\nModel=\r\r\nSerialNumber=\r\r\n\r\r\n\r\r\n"
           "model=Second disk\r\r\nSerialNumber=";
  }
  if (command == SystemCommand{L"wbem\\wmic.exe", "csproduct list /format:list"}) {
    return "\r\r\n\r\r\nDescription=Computer System Product\r\r\nIdentifyingNumber=N-1\r\r\n"
           "Name=Till 4 \r\r\nUUID=1234-ABCD\r\r\nVendor=Maker\r\r\nVersion=2\r\r\n";
  }
  return {};
}

std::string_view VerbOf(const ZarnLibClient& client) {
  return AsText(client.GetTxBuffer()).substr(0, 4);
}

std::vector<std::string> Texts(const ZarnLibClient& client, std::initializer_list<FieldId> ids) {
  std::vector<std::string> texts;
  for (const FieldId id : ids) {
    for (size_t n = 0; n < client.CountFields(id); ++n) {
      texts.push_back(*client.GetFieldTextAt(id, n));
    }
  }
  return texts;
}

TEST(MachineId, ListsAddressesDrivesAndTheProduct) {
  ZarnLibClient client;
  EXPECT_EQ(MachineId_AddMacAddresses(client, SampleOutput), 2);
  EXPECT_THAT(Texts(client, {110}), ElementsAre("00155D010203", "ACDE48001122"));

  EXPECT_EQ(MachineId_AddDiskDrives(client, SampleOutput), 2);
  EXPECT_EQ(VerbOf(client), "ARAY");
  ZarnLibClient drive;
  ASSERT_TRUE(client.AttachTxBuffer("DISK", 0, drive, Attach::Copy));
  EXPECT_THAT(Texts(drive, {123, 124}), ElementsAre("S1", "First disk"));
  ASSERT_TRUE(client.AttachTxBuffer("DISK", 1, drive, Attach::Copy));
  EXPECT_THAT(Texts(drive, {123, 124}), ElementsAre("Second disk"));

  MachineId_AddProductInfo(client, SampleOutput);
  EXPECT_EQ(VerbOf(client), "DATS");
  EXPECT_THAT(Texts(client, {130, 125, 126, 127}),
              ElementsAre("N-1", "Till 4", "1234-ABCD", "Maker"));
}

TEST(MachineId, ACommandThatGivesNothingLeavesABarePacket) {
  ZarnLibClient client;
  EXPECT_EQ(MachineId_AddDiskDrives(client, [](const SystemCommand&) { return std::string(); }), 0);
  EXPECT_EQ(client.GetTxLength(), 8u);
}

TEST(MachineId, AsksTheSystemsOwnCommands) {
  test::PlantInCurrentFolder({L"ipconfig.exe", L"wmic.exe"});
  std::vector<std::string> outputs;
  const CommandRunner recorded = [&outputs](const SystemCommand& command) {
    return outputs.emplace_back(RunSystemCommand(command));
  };
  ZarnLibClient client;
  MachineId_AddMacAddresses(client, recorded);
  MachineId_AddDiskDrives(client, recorded);
  MachineId_AddProductInfo(client, recorded);
  // Even a wmic that knows no such listing says so.
  EXPECT_THAT(outputs, ElementsAre(Not(IsEmpty()), Not(IsEmpty()), Not(IsEmpty())));
  EXPECT_THAT(test::PlantedFilesUsed(), IsEmpty());
}

TEST(MachineId, TheMachinePacketIsMadeOnce) {
  ZarnLibClient machine;
  MachineId_BuildPacket(machine, SampleOutput);
  EXPECT_THAT(Texts(machine, {120, 123, 124, 130, 125, 126, 127}),
              ElementsAre(RSGeneral_GetMacAddress(), "S1", "First disk", "Second disk", "N-1",
                          "Till 4", "1234-ABCD", "Maker"));

  ZarnLibClient outer;
  outer.BeginPacket("DATS");
  MachineId_AppendPacket(outer, [](const SystemCommand&) { return std::string("\nName=Other"); });
  ZarnLibClient embedded;
  ASSERT_TRUE(outer.AttachTxBuffer("TUSH", 0, embedded, Attach::Reference));
  EXPECT_EQ(AsText(embedded.GetTxBuffer()), AsText(machine.GetTxBuffer()));
}

}  // namespace
}  // namespace quorvanta
