#include <gmock/gmock.h>

#include <filesystem>

#include "addin/config/addin_context.h"
#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/stand_in_shell.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class WebRoutes : public testing::Test {
 protected:
  void SetUp() override {
    WriteDataFile(L"server_main.json", R"({"uuid":"PROFILE","refserver":"r","node":[
        {"ip":"first","user":"ann","pass":"sesame","uuid":"NODEA"},{"ip":"second","uuid":"NODEB"}]})");
    web_.emplace();
    excel_.emplace();
  }

  std::string Servers() const { return ToJsonText(web_->Data("/excelconfig.json")["servers"]); }

  // Every byte of the server's answer to a request with no header but the key.
  std::string RawAnswer(const std::string& method_and_path) const {
    RawClient client(web_->Port());
    client.Send(method_and_path + " HTTP/1.1\r\n" + web_->KeyLine() + "\r\n");
    return client.Finish();
  }

  std::optional<WebClient> web_;
  std::optional<StandInExcel> excel_;
};

TEST_F(WebRoutes, ThePathAndTheMethodDecideTheAnswer) {
  for (const char* document :
       {"/excelconfig.json", "/EXCELSTATS.JSON?x=1", "/excelerrors.json&x"}) {
    const HttpResponse response = web_->Get(document);
    EXPECT_THAT(response.body, StartsWith(R"({"data":{)")) << document;
    EXPECT_THAT(response.raw_headers, HasSubstr(L"Content-Type: text/javascript")) << document;
  }
  const std::pair<const char*, const char*> empty_answers[] = {
      {"POST /excelconfig.json", "200 OK"},
      {"GET /singleserver.json", "405 Hmmm"},
      {"GET /excelconfig.json/", "400 Bad Request"},
      {"POST /rr/quorvantaexcellog.htm", "400 Bad Request"},
      {"POST /setconfig", "400 Bad Request"},
  };
  for (const auto& [request, status] : empty_answers) {
    EXPECT_THAT(RawAnswer(request),
                StartsWith("HTTP/1.1 " + std::string(status) + "\r\nContent-Length: 0\r\n"));
  }
  EXPECT_EQ(RawAnswer("GET /setconfig"), "");
  EXPECT_EQ(RawAnswer("POST /singleserver.json"), "");
}

TEST_F(WebRoutes, TheConfigurationShowsSettingsAndServersButNoPassword) {
  JsonDocument config = web_->Data("/excelconfig.json");
  EXPECT_THAT(std::string(StringOf(config["build"])),
              ContainsRegex(R"(^\w\w\w .\d \d+ \d\d:\d\d:\d\d$)"));
  EXPECT_THAT(std::string(StringOf(config["servers"][0]["inifile"])),
              testing::EndsWith(R"(\Quorvanta\QuorvantaExcel\server_main.json)"));
  config["build"] = 0;
  config["servers"][0]["inifile"] = 0;
  EXPECT_EQ(
      ToJsonText(config),
      R"({"build":0,"plevel":)" + std::to_string(kBuildNumber) +
          R"(,"autoupdate":1,"autoupdatedaymask":127,"memorycache":1,)"
          R"("autocache":1,"dbcache":0,"webserverport":)" +
          std::to_string(web_->Port()) +
          R"(,"webserverautostart":1,"servers":[{"name":"main","inifile":0,"uuid":"PROFILE",)"
          R"("refserver":["r"],"node":[{"ip":"first","user":"ann","pass":"s...e","uuid":"NODEA"},)"
          R"({"ip":"second","user":"","uuid":"NODEB"}]}]})");
}

TEST_F(WebRoutes, AnAddressSelectsWhatIsChanged) {
  const struct {
    const char* address;
    int status;
    const char* effect;  // Null for none.
  } cases[] = {
      {"server[0].node[0].ip", 200, R"("ip":"new","user":"ann")"},
      {"SERVER[profile].Node[nodeb].USER", 200, R"("ip":"second","user":"new")"},
      {"server[0].node[9].pass", 200, nullptr},
      {"server[0].node[1].uuid", 200, nullptr},
      {"server[1].node[0].pass", 400, nullptr},
      {"server[4294967296].node[0].pass", 400, nullptr},
      {"server[main].node[0].pass", 400, nullptr},
      {"server.node[0].pass", 400, nullptr},
      {"a.b.c.d.e.f.g.h.server[0].node[0].pass", 200, nullptr},
      {"a.b.c.d.e.f.g.server[0].node[0].pass", 200, R"("pass":"n...w")"},
      {"server[0].name", 400, R"("name":"new")"},
      {"server[0].refserver", 200, R"("refserver":["new"])"},
      {"server[0].refserver", 200, nullptr},
      {"server[0].unknown", 400, nullptr},
      {"", 400, nullptr},
  };
  for (const auto& [address, status, effect] : cases) {
    SCOPED_TRACE(address);
    const std::string before = Servers();
    EXPECT_EQ(web_->SetConfig(address, "new"), status);
    if (effect) {
      EXPECT_THAT(Servers(), HasSubstr(effect));
    } else {
      EXPECT_EQ(Servers(), before);
    }
  }
  EXPECT_THAT(*ReadFileContents(ProfilePath("main")), HasSubstr(R"("ip":"new")"));
}

TEST_F(WebRoutes, OnlyTheSettingsOfThePageCanBeChanged) {
  EXPECT_EQ(web_->Post("/setconfig", R"({"addr":"System.AutoCache","value":false})").status, 200);
  EXPECT_EQ(web_->SetConfig("system.webserverport", "81"), 200);
  for (const char* address : {"system.updatehost", "system.startcount", "system.autoupdate.x"}) {
    EXPECT_EQ(web_->SetConfig(address, "424242"), 200);
  }
  const std::string settings = *ReadFileContents(SettingsPath());
  EXPECT_THAT(settings, HasSubstr(R"("autocache":0)"));
  EXPECT_THAT(settings, HasSubstr(R"("webserverport":81,)"));
  EXPECT_THAT(settings, Not(HasSubstr("424242")));
}

TEST_F(WebRoutes, ANewServerBecomesActiveAndItsNameIsThenTaken) {
  constexpr std::string_view kForm =
      R"({"addr":"server[*new*]","value":{"profile":"x","name":"café €","ip":"h"}})";
  EXPECT_EQ(web_->Post("/setconfig", kForm).status, 200);
  const std::string servers = Servers();
  EXPECT_THAT(servers, HasSubstr(R"(server_café €.json","active":1)"));
  EXPECT_TRUE(FileExists(ProfilePath("café €")));

  EXPECT_EQ(web_->Post("/setconfig", kForm).status, 400);
  EXPECT_EQ(Servers(), servers);
}

TEST_F(WebRoutes, AnEditedNodeServesTheVeryNextQuery) {
  DataServer old_server, new_server({.user = "bob", .password = "café €"});
  const auto first_product = [&](int32_t row) {
    const CellValue selection = excel_->Calculate({L"QuorvantaDataSelection", {"products"}, {row}});
    return excel_->Calculate({L"QuorvantaValue", {WideToAnsi(selection.Text()), "pid", "1"}});
  };
  ASSERT_EQ(web_->SetConfig("server[0].node[0].ip", old_server.Url()), 200);
  EXPECT_NE(first_product(1), kNullError);

  ASSERT_EQ(web_->SetConfig("server[0].node[0].ip", new_server.Host()), 200);
  EXPECT_EQ(first_product(2), kNullError);
  ASSERT_EQ(web_->SetConfig("server[0].node[0].user", "bob"), 200);
  ASSERT_EQ(web_->SetConfig("server[0].node[0].pass", "café €"), 200);
  EXPECT_NE(first_product(3), kNullError);
}

TEST_F(WebRoutes, AChangeThatCannotBeSavedIsRefusedAndLogged) {
  const FileHandle settings = BlockSaves(SettingsPath()), profile = BlockSaves(ProfilePath("main"));
  const std::string before = web_->Get("/excelconfig.json").body;
  EXPECT_EQ(web_->SetConfig("system.autocache", "0"), 400);
  EXPECT_EQ(web_->SetConfig("server[0].node[0].user", "bob"), 400);
  EXPECT_EQ(web_->Get("/excelconfig.json").body, before);
  EXPECT_THAT(web_->Errors(), testing::IsSupersetOf({testing::Key(HasSubstr("config.json")),
                                                     testing::Key(HasSubstr("server_main.json"))}));
}

TEST_F(WebRoutes, NoOtherProgramOrSiteCanReadOrChangeAnything) {
  const std::string port = std::to_string(web_->Port());
  const std::string key = web_->KeyLine();
  const std::string theft = R"({"addr":"server[0].node[0].ip","value":"evil.test"})";
  const std::string setting = R"({"addr":"system.autocache","value":0})";
  const auto post = [&](const std::string& type, const std::string& headers,
                        const std::string& body) {
    return "POST /setconfig HTTP/1.1\r\nContent-Type: " + type + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::wstring used_ticket = StandInShell::Installed().Opened().at(0);
  const std::pair<std::string, const char*> requests[] = {
      {"GET /excelconfig.json HTTP/1.1\r\n\r\n", "403"},
      {"GET /excelerrors.json HTTP/1.1\r\n\r\n", "403"},
      {"GET /rr/QuorvantaExcelConfig.htm HTTP/1.1\r\n\r\n", "403"},
      {"GET " + WideToUtf8(used_ticket.substr(used_ticket.find(L"/rr/"))) + " HTTP/1.1\r\n\r\n",
       "403"},
      {post("text/plain", "", theft), "403"},
      {post("text/plain", "Origin: http://localhost:" + port + "\r\n", theft), "403"},
      {post("application/x-www-form-urlencoded", "", theft), "403"},
      {post("text/plain", "", setting), "403"},
      {post("text/plain", key, setting), "400"},
      {post("text/plain", "Origin: http://evil.test\r\n", theft), "400"},
      {post("text/plain", key, theft), "400"},
      {post("multipart/form-data; boundary=x", key, theft), "400"},
      {post("application/json", key + "Origin: http://evil.test\r\n", theft), "400"},
      {post("application/json", key + "Origin: null\r\n", theft), "400"},
      {post("application/json", key + "Host: evil.test:" + port + "\r\n", theft), "400"},
  };
  const std::string servers = Servers();
  const std::string profile = *ReadFileContents(ProfilePath("main"));
  const std::string settings = *ReadFileContents(SettingsPath());
  for (const auto& [request, status] : requests) {
    RawClient client(web_->Port());
    client.Send(request);
    const std::string answer = client.Finish();
    EXPECT_THAT(answer, StartsWith("HTTP/1.1 " + std::string(status))) << request;
    EXPECT_THAT(answer, Not(HasSubstr("sesame"))) << request;
  }
  EXPECT_EQ(Servers(), servers);
  EXPECT_EQ(*ReadFileContents(ProfilePath("main")), profile);
  EXPECT_EQ(*ReadFileContents(SettingsPath()), settings);

  const std::string page = web_->Get("/rr/QuorvantaExcelConfig.htm").body;
  EXPECT_EQ(web_->Post("/setconfig", theft).status, 200);
  EXPECT_THAT(Servers(), HasSubstr("evil.test"));
  EXPECT_THAT(page, HasSubstr("Quorvanta Excel Configuration"));
}

TEST_F(WebRoutes, APageOpenedWithoutTheKeySaysHowToOpenIt) {
  const HttpResponse refusal =
      WebClient(web_->Port(), WebClient::Proof::None).Get("/rr/QuorvantaExcelLog.htm");
  EXPECT_EQ(refusal.status, 403);
  EXPECT_THAT(refusal.raw_headers, HasSubstr(L"Content-Type: text/html"));
  EXPECT_THAT(refusal.body, HasSubstr("open the <b>Quorvanta Retail</b> menu"));
}

TEST_F(WebRoutes, TheKeyAndTheTicketsAreInNoFileAndNoAnswer) {
  const std::string key_line = web_->KeyLine();
  const std::string key = key_line.substr(key_line.find('=') + 1, 64);
  const std::wstring opened = StandInShell::Installed().Opened().at(0);
  const std::string ticket = WideToUtf8(opened.substr(opened.find(L"ticket=") + 7));
  web_->SetConfig("server[0].node[0].user", "bob");
  excel_->Calculate({L"QuorvantaDataSelection", {"products"}});

  for (const char* route : {"/excelconfig.json", "/excelstats.json", "/excelerrors.json"}) {
    const std::string body = web_->Get(route).body;
    EXPECT_THAT(body, Not(HasSubstr(key))) << route;
    EXPECT_THAT(body, Not(HasSubstr(ticket))) << route;
  }
  for (const auto& file : std::filesystem::recursive_directory_iterator(ScratchFolder())) {
    if (!file.is_regular_file()) continue;
    const std::string contents = ReadFileContents(file.path().wstring()).value_or("");
    EXPECT_THAT(contents, Not(HasSubstr(key))) << file.path();
    EXPECT_THAT(contents, Not(HasSubstr(ticket))) << file.path();
  }
}

}  // namespace
}  // namespace quorvanta::test
