#include "addin/config/server_profile.h"

#include <gmock/gmock.h>

#include "addin/config/config.h"
#include "addin/config/error_list.h"
#include "addin/config/profile_edits.h"
#include "addin/config/server_list.h"
#include "foundation/system/file.h"
#include "tests/support/config_files.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

ServerProfile& LoadOnlyProfile(std::string_view json) {
  WriteDataFile(L"server_main.json", json);
  Config_Load();
  return *ServerList_All().at(0);
}

TEST(ServerProfile, EveryVisibleProfileFileGivesOneProfileHoweverOftenItIsRead) {
  WriteDataFile(L"server_a.json",
                R"({"name":"Shop","uuid":"U","refserver":["x",2],"node":[{"ip":"h"},7]})");
  WriteDataFile(L"server_east_2.json", R"({"name":"","node":{"ip":"h"}})");
  WriteDataFile(L"serverX.json", "{damaged");
  WriteDataFile(L"server_hidden.json", "{}");
  WriteDataFile(L"other.json", "{}");
  SetFileAttributesW(ProfilePath("hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  CreateDirectoryW(ProfilePath("folder").c_str(), nullptr);
  Config_Load();
  WriteDataFile(L"server_east_2.json", "{damaged meanwhile");
  Config_Load();

  std::map<std::string, size_t> node_counts;
  for (const ServerProfile* profile : ServerList_All())
    node_counts[profile->Name()] += profile->Nodes().size();
  EXPECT_EQ(ServerList_All().size(), 2u);
  EXPECT_EQ(node_counts, (decltype(node_counts){{"Shop", 2}, {"2", 1}}));
  const auto shop = ServerList_FindByName("SHOP")->Contents();
  EXPECT_EQ(shop->uuid, "U");
  EXPECT_THAT(shop->reference_servers, ElementsAre("x", "2"));
  EXPECT_EQ(ReadFileContents(DataFolder() + L"serverX.json.unreadable"), "{damaged");
}

// Its bytes are kept, and its name is free for a new server.
TEST(ServerProfile, AFileThatIsNotAnObjectGivesNoProfile) {
  for (const char* text : {R"({"name":"main","node":[)", "[]"}) {
    SCOPED_TRACE(text);
    WriteDataFile(L"server_main.json", text);
    Config_Load();
    EXPECT_EQ(ServerList_FindByName("main"), nullptr);
  }
  EXPECT_EQ(ReadFileContents(ProfilePath("main") + L".2.unreadable"), "[]");
  EXPECT_THAT(ExcelErrors_ToJson(), HasSubstr("server_main.json.2.unreadable, since it does not "
                                              "hold a JSON object"));
  EXPECT_TRUE(ServerList_AddFromJson(R"({"name":"main","ip":"h"})"));
}

TEST(ServerProfile, AFileThatCannotBeReadIsNeverWritten) {
  WriteProfile("main", {{"h", "ann", "sesame"}});
  const std::string mine = ReadFileContents(ProfilePath("main")).value();
  {
    const FileHandle held(CreateFileW(ProfilePath("main").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    Config_Load();
  }
  ServerProfile& profile = *ServerList_FindByName("main");
  EXPECT_TRUE(profile.Nodes().empty());
  EXPECT_FALSE(ServerProfile_ApplySetConfig(profile, "refserver", "x"));
  EXPECT_FALSE(ServerList_AddFromJson(R"({"name":"main","ip":"h"})"));
  EXPECT_EQ(ReadFileContents(ProfilePath("main")), mine);
  EXPECT_THAT(ExcelErrors_ToJson(), HasSubstr("server_main.json at opening: another program"));

  Config_Load();
  EXPECT_EQ(profile.Nodes().size(), 1u);
  EXPECT_TRUE(ServerProfile_ApplySetConfig(profile, "refserver", "x"));
}

TEST(ServerProfile, APasswordIsSavedProtectedAndCredentialsKeepTheirBytes) {
  ServerProfile& profile =
      LoadOnlyProfile("{\"node\":{\"user\":\"Ren\xE9\",\"pass\":\"sesame\xE2\x82\xAC\"}}");
  const std::wstring header = L"Authorization: basic UmVu6TpzZXNhbWXigqw=\r\n";
  EXPECT_EQ(profile.Nodes()[0]->AuthorizationHeader(), header);

  ASSERT_TRUE(profile.Save(*profile.Contents()));
  EXPECT_THAT(*ReadFileContents(ProfilePath("main")), Not(HasSubstr("sesame")));
  ConfigFileReader reader;
  profile.LoadJson(reader);
  EXPECT_EQ(profile.Nodes()[0]->AuthorizationHeader(), header);
  EXPECT_THAT(Config_ToJson(WrapInData::No), HasSubstr(R"("user":"René","pass":"s...€")"));
}

TEST(ServerProfile, APasswordThatCannotBeDecryptedIsNeitherSentNorLost) {
  const std::string foreign = R"("pass":"{dpapi}AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA")";
  ServerProfile& profile = LoadOnlyProfile(R"({"node":{"ip":"h","user":"u",)" + foreign + "}}");
  EXPECT_EQ(profile.Nodes()[0]->AuthorizationHeader(), L"");
  EXPECT_THAT(ServerProfile_GetZarnProxy(profile)->header_lines, ElementsAre());
  EXPECT_THAT(Config_ToJson(WrapInData::No), Not(HasSubstr(R"("pass")")));
  EXPECT_THAT(ExcelErrors_ToJson(), HasSubstr("password of server (main)"));

  ASSERT_TRUE(profile.Save(*profile.Contents()));
  EXPECT_THAT(*ReadFileContents(ProfilePath("main")), HasSubstr(foreign));
}

TEST(ServerNode, EveryFormOfAddressLeadsToItsHost) {
  const struct {
    const char* address;
    uint16_t port;
    bool https;
  } cases[] = {
      {"shop.test", 80, false},         {"shop.test:8080", 8080, false},
      {"http://shop.test/", 80, false}, {" shop.test:443 ", 443, false},
      {"HTTPS://shop.test", 443, true}, {"https://shop.test:8443", 8443, true},
  };
  for (const auto& [address, port, https] : cases) {
    SCOPED_TRACE(address);
    const ServerNode node({.ip = address, .user = "u", .pass = Password("p")});
    EXPECT_EQ(node.Proxy().host, "shop.test");
    EXPECT_EQ(node.Proxy().port, port);
    EXPECT_EQ(node.Proxy().https, https);
    EXPECT_THAT(node.Proxy().header_lines, ElementsAre("Authorization: basic dTpw\r\n"));
  }

  const ServerNode nowhere({.ip = "shop.test:99999", .pass = Password("without a user")});
  EXPECT_FALSE(nowhere.Endpoint());
  EXPECT_NE(nowhere.AddressError(), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(nowhere.AuthorizationHeader(), L"");
}

TEST(Password, OneThatItsMaskWouldGiveAwayHasNone) {
  EXPECT_EQ(Password("x").Mask(), "");
  EXPECT_EQ(Password("é").Mask(), "");
  EXPECT_EQ(Password("xy").Mask(), "");
}

TEST(ServerList, ACallUsesItsOverrideElseTheActiveServerElseTheFirst) {
  const CallingCell caller{"Sheet1", "R1C1"};
  Config_Load();
  EXPECT_EQ(ServerList_ChooseForCall("", caller), nullptr);

  WriteProfile("a", {});
  WriteProfile("café", {});
  Config_Load();
  EXPECT_EQ(ServerList_ChooseForCall("west", caller), nullptr);
  EXPECT_EQ(ServerList_ChooseForCall("CAF\xC9", caller)->Name(), "café");
  EXPECT_EQ(ServerList_ChooseForCall("", caller)->Name(), "a");
  // Saved by a thread of the add-in.
  EXPECT_TRUE(Eventually([] {
    return ReadFileContents(SettingsPath()).value_or("").find(R"("activeserver":"a")") !=
           std::string::npos;
  }));

  EXPECT_FALSE(ServerList_Activate("west", SaveSettings::Yes));
  EXPECT_TRUE(ServerList_Activate("Café", SaveSettings::Yes));
  EXPECT_EQ(ServerList_ChooseForCall("", caller)->Name(), "café");
  EXPECT_THAT(*ReadFileContents(SettingsPath()), HasSubstr(R"("activeserver":"café")"));
  EXPECT_EQ(ExcelErrors_ToJson(),
            R"j({"data":{"errors":[)j"
            R"j({"msg":"No data server is defined.  Please create or select a server","cnt":1},)j"
            R"j({"msg":"Unable to find server (west)","cnt":1,"cells":["Sheet1!R1C1"]}]}})j");
}

TEST(ServerList, TheSettingsNameTheActiveServer) {
  WriteProfile("a", {});
  WriteProfile("café", {});
  WriteDataFile(L"config.json", "{\"activeserver\":\"caf\xE9\"}");
  Config_Load();
  ASSERT_NE(ServerList_Active(), nullptr);
  EXPECT_EQ(ServerList_Active()->Name(), "café");
}

}  // namespace
}  // namespace quorvanta::test
