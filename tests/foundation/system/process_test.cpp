#include "foundation/system/process.h"

#include <gmock/gmock.h>

#include "foundation/system/file.h"
#include "foundation/system/mac_address.h"
#include "foundation/system/module.h"
#include "tests/support/addin_imports.h"
#include "tests/support/planted_files.h"

// Needs the Windows headers in front of it.
#include <iphlpapi.h>

namespace quorvanta {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

TEST(RunCapture, GathersBothStreamsHoweverLong) {
  const std::string text(100'000, 'x');
  ASSERT_TRUE(ReplaceFileContents(L"long.txt", text));
  EXPECT_TRUE(RSGeneral_RunCapture("cmd /c type long.txt& echo oops>&2") == text + "oops\r\n");
  EXPECT_EQ(RSGeneral_RunCapture("no-such-program"), "");
}

TEST(RunCapture, TriesAgainOnlyWhileAFileIsInUse) {
  const std::string in_use =
      "WIN32 ERROR: The process cannot access the file because it is being used by another "
      "process.";
  for (const auto& [output, runs] :
       {std::pair(in_use, "x\r\nx\r\nx\r\n"), {in_use + "!", "x\r\n"}}) {
    ASSERT_TRUE(ReplaceFileContents(L"output", output) && ReplaceFileContents(L"runs", ""));
    EXPECT_EQ(RSGeneral_RunCapture("cmd /c type output& echo x>>runs", {3, Milliseconds(1)}),
              output);
    EXPECT_EQ(ReadFileContents(L"runs"), runs);
  }
}

TEST(RunCapture, StartsASystemProgramByItsFullPathAlone) {
  test::PlantInCurrentFolder({L"ipconfig.exe"});
  EXPECT_THAT(RSGeneral_RunCapture(SystemCommand{L"ipconfig.exe", "/all"}), Not(IsEmpty()));
  EXPECT_EQ(RSGeneral_RunCapture(SystemCommand{L"no-such-program.exe", ""}), "");
  EXPECT_THAT(test::PlantedFilesUsed(), IsEmpty());

  // What the plant is for: a bare name finds it first.
  RSGeneral_RunCapture("ipconfig /all");
  EXPECT_THAT(test::PlantedFilesUsed(), ElementsAre(L"ipconfig.exe.ran"));
}

TEST(MacAddress, IsReadFromAListingThatHoldsOtherAddressesToo) {
  EXPECT_THAT(MacAddressesInListing("Tunnel adapter:\r\n\r\n"
                                    "   Physical Address. . . : 00-00-00-00-00-00-00-E0\r\n"
                                    "   DHCPv6 Client DUID. . : 00-01-00-01-2A-3B\r\n"
                                    "   Physical Address. . . : 00-1A-2B-3C-4D-5E \r\n"
                                    "physical address: AC-DE-48-00-11-22"),
              ElementsAre("00-1A-2B-3C-4D-5E", "AC-DE-48-00-11-22"));
}

TEST(MacAddress, OfThisComputerIsWellFormed) {
  const std::string address = RSGeneral_GetMacAddress();
  if (address.empty()) GTEST_SKIP() << "This computer has no network adapter.";
  EXPECT_THAT(address, testing::MatchesRegex("\\w\\w-\\w\\w-\\w\\w-\\w\\w-\\w\\w-\\w\\w"));
}

ULONG WINAPI ThreeAdapters(ULONG, ULONG, void*, IP_ADAPTER_ADDRESSES* list, ULONG*) {
  list[0] = {
      .Next = &list[1], .PhysicalAddress = {1, 2, 3, 4, 5, 6, 7, 8}, .PhysicalAddressLength = 8};
  list[1] = {.Next = &list[2], .PhysicalAddress = {0, 2, 3, 4, 5, 6}, .PhysicalAddressLength = 6};
  list[2] = {.PhysicalAddress = {0xAC, 0xDE, 0x48, 0, 0x11, 0x22}, .PhysicalAddressLength = 6};
  return ERROR_SUCCESS;
}

TEST(MacAddress, IsTheFirstOfSixBytesThatDoesNotBeginWithZero) {
  test::RedirectImport(ThisModule(), L"iphlpapi.dll", "GetAdaptersAddresses",
                       reinterpret_cast<void*>(ThreeAdapters));
  EXPECT_EQ(RSGeneral_GetMacAddress(), "AC-DE-48-00-11-22");
}

// As on many virtual machines.
ULONG WINAPI AdaptersThatBeginWithZero(ULONG, ULONG, void*, IP_ADAPTER_ADDRESSES* list, ULONG*) {
  list[0] = {.PhysicalAddress = {0, 0x0C, 0x29, 0x12, 0x34, 0x56}, .PhysicalAddressLength = 6};
  return ERROR_SUCCESS;
}

TEST(MacAddress, IsOtherwiseTheFirstThatTheSystemsIpconfigLists) {
  test::PlantInCurrentFolder({L"ipconfig.exe"});
  test::RedirectImport(ThisModule(), L"iphlpapi.dll", "GetAdaptersAddresses",
                       reinterpret_cast<void*>(AdaptersThatBeginWithZero));
  const std::vector<std::string> listed =
      MacAddressesInListing(RSGeneral_RunCapture(SystemCommand{L"ipconfig.exe", "/all"}));
  EXPECT_EQ(RSGeneral_GetMacAddress(), listed.empty() ? "" : listed.front());
  EXPECT_THAT(test::PlantedFilesUsed(), IsEmpty());
}

}  // namespace
}  // namespace quorvanta
