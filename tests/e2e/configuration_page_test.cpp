// The configuration and log pages in a real browser.

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "addin/config/addin_context.h"
#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "tests/e2e/pinboard_fixture.h"
#include "tests/support/browser.h"
#include "tests/support/sample_shop.h"
#include "tests/support/stand_in_shell.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The commands of the menu that open the pages.
constexpr char kConfiguration[] = "ExcelCalls_SetupServer";
constexpr char kLog[] = "ExcelCalls_ViewLog";
constexpr char kMarkup[] = "<img src=//elsewhere/>";  // The browser notices if it becomes HTML.

// The quotes make the brackets and dots of an address such as server[0].node[0].ip plain text to
// the selector.
std::string Box(const std::string& address) { return "[data-addr='" + address + "']"; }
std::string StatusOf(const std::string& address) { return Box(address) + " + .status"; }
// Finds the status through the enclosing setting, so a selector that matches something inside it
// will do, even one with a state such as :not(:checked).
std::string SettingStatus(const std::string& id) { return ".setting:has(" + id + ") .status"; }

class PageInBrowser : public PinboardFixture {
 protected:
  PageInBrowser() : PinboardFixture({.user = "ann", .password = "sesame"}) {}

  void Visit(const char* command) { browser_.Visit(OpenFromMenu(command)); }

  void Change(const std::string& selector, std::string_view text) {
    browser_.Fill(selector, text);
    browser_.Press("Enter");
  }

  Browser browser_;
};

using ConfigurationPage = PageInBrowser;
using LogPage = PageInBrowser;

// Starts Excel without the Open of the other tests, so that the page finds no server. The blanks
// around the name are gone in what is posted, and the one post both adds the server and makes it
// the active one, which the formula then uses without naming it.
TEST_F(ConfigurationPage, ANewUserAddsAServerAndGetsAValueInACell) {
  excel_.emplace();
  Visit(kConfiguration);
  ASSERT_TRUE(browser_.Shows("#serverlist", "No server yet"));
  browser_.Fill("#new_name", " Café ");
  browser_.Fill("#new_ip", server_.Url());
  browser_.Fill("#new_user", "ann");
  Change("#new_pass", "sesame");

  ASSERT_TRUE(browser_.Shows("#serverlist", "was added and is now the active server"));
  EXPECT_THAT(browser_.Text(".servers tbody"), HasSubstr("Active\tserver_Café.json"));
  EXPECT_EQ(browser_.Text(Box("server[0].node[0].ip")), server_.Url());
  EXPECT_THAT(browser_.Posts(),
              ElementsAre(R"(/setconfig application/json {"addr":"server[*new*]","value":{)"
                          R"("profile":"Café","name":"Café","ip":")" +
                          server_.Url() + R"(","user":"ann","pass":"sesame"}})"));
  EXPECT_EQ(Ask({"product.price", "7"}), SamplePrice(7));
}

TEST_F(ConfigurationPage, ARefusedServerSaysWhyAndKeepsWhatWasTyped) {
  Open();
  // Written after Open, so the add-in knows no such server and only the file on disk stands in the
  // way of the name.
  WriteDataFile(L"server_stray.json", "{}");
  Visit(kConfiguration);
  browser_.Fill("#new_ip", "somewhere");
  // MAIN meets the existing main, since names that differ only in case count as the same.
  const std::pair<const char*, const char*> refusals[] = {
      {"MAIN", "already a server called"},
      {kMarkup, "part of a file name"},
      {"stray", "server_stray.json may be there already"}};
  for (const auto& [name, reason] : refusals) {
    Change("#new_name", name);
    EXPECT_TRUE(browser_.Shows("#new_problem", reason));
  }
  // A refusal leaves the form as it was, which is why the next attempt needs only a new name.
  EXPECT_EQ(browser_.Text("#new_ip"), "somewhere");

  // This refusal is only of the settings: the server is there.
  const FileHandle blocked = BlockSaves(SettingsPath());
  Change("#new_name", "second");
  EXPECT_TRUE(browser_.Shows("#serverlist", "was added, but"));
  EXPECT_EQ(browser_.Text(Box("server[1].node[0].ip")), "somewhere");
}

TEST_F(ConfigurationPage, APasswordIsChangedAndItsMaskIsNeverPosted) {
  WriteProfile("other", {{"first"}, {server_.Url(), "ann", "wrong"}});
  Open({{kMarkup}});
  Visit(kConfiguration);
  const std::string address = "server[1].node[1].pass";
  // Enter and Tab in the untouched box must post nothing: the list of posts at the end holds only
  // the real change.
  browser_.Click(Box(address));
  browser_.Press("Enter");
  browser_.Press("Tab");
  EXPECT_EQ(browser_.Text(Box(address)), "");
  EXPECT_EQ(browser_.Text(Box("server[0].node[0].ip")), kMarkup);

  Change(Box(address), "sesame");
  EXPECT_TRUE(browser_.Shows(StatusOf(address), "Saved"));
  // The mask is a placeholder and not the box's value, so it shows only while the box is empty;
  // matching it proves that the new password was cleared from the box after saving.
  EXPECT_TRUE(
      browser_.Shows(Box(address) + "[placeholder='s...e']:placeholder-shown + *", "Saved"));
  browser_.Press("Tab");
  EXPECT_THAT(browser_.Posts(), ElementsAre(R"(/setconfig application/json {"addr":")" + address +
                                            R"(","value":"sesame"})"));
  // The tenth argument picks the profile whose second node had the wrong password, so a value
  // shows that the change took effect at once.
  EXPECT_EQ(Ask({"product.price", "7", "", "", "", "", "", "", "", "other"}), SamplePrice(7));
}

TEST_F(ConfigurationPage, AChangeThatWasNotSavedSaysSoAndCanBeTriedAgain) {
  Open();
  Visit(kConfiguration);
  const std::string address = "server[0].node[0].user";
  {
    // The handle blocks saving only within this block; after it the same text is tried again with
    // Enter alone.
    const FileHandle blocked = BlockSaves(ProfilePath("main"));
    Change(Box(address), "bob");
    EXPECT_TRUE(browser_.Shows(StatusOf(address), "could not be written"));
  }
  browser_.Press("Enter");
  EXPECT_TRUE(browser_.Shows(StatusOf(address), "Saved"));
  EXPECT_THAT(*ReadFileContents(ProfilePath("main")), HasSubstr(R"("user":"bob")"));

  browser_.GoOffline();
  Change(Box(address), "cy");
  EXPECT_TRUE(browser_.Shows(StatusOf(address), "Excel is not answering"));
}

TEST_F(ConfigurationPage, SettingsAreShownAndSaved) {
  WriteSettings(R"({"autoupdate":0,"autoupdatedaymask":3})");
  Open();
  Visit(kConfiguration);
  ASSERT_TRUE(browser_.Shows("#cfgdisp_build", "Version " + std::to_string(kBuildNumber)));
  // The mask starts as 3, and ticking the box worth 16 makes it 19. The click on autoupdate takes
  // it from 0 to 1.
  for (const char* box : {"#cfgtick_autoupdate", "#cfgtick_autocache", "[value='16']"}) {
    browser_.Click(box);
    EXPECT_TRUE(browser_.Shows(SettingStatus(box), "Saved"));
  }
  // Beyond 65535, the highest port number, so the change is refused, while 8123 afterwards is
  // taken.
  Change("#port", "70000");
  EXPECT_TRUE(browser_.Shows(SettingStatus("#port"), "Not saved"));
  Change("#port", "8123");
  EXPECT_TRUE(browser_.Shows(SettingStatus("#port"), "Saved"));

  // With the settings file blocked, the box has to end in line with the add-in's value: unticked
  // here, and 0 in the configuration below.
  const FileHandle blocked = BlockSaves(SettingsPath());
  browser_.Click("#cfgtick_autocache");
  EXPECT_TRUE(browser_.Shows(SettingStatus("#cfgtick_autocache:not(:checked)"), "Not saved"));
  const JsonDocument config = web_.Data("/excelconfig.json");
  EXPECT_EQ(config["autoupdate"].GetInt(), 1);
  EXPECT_EQ(config["autocache"].GetInt(), 0);
  EXPECT_EQ(config["autoupdatedaymask"].GetInt(), 19);
  EXPECT_EQ(config["webserverport"].GetInt(), 8123);
}

TEST_F(ConfigurationPage, TheScriptServesAPageOfTheUpdateHostToo) {
  // A small page put in place of the built-in one: it lacks elements such as #port and the update
  // boxes, which the script has to do without, and its style hides the memory cache line until the
  // script shows it.
  WriteDataFile(L"rr(0)_quorvantaexcelconfig.htm", R"(<script src="excel.js"></script>
      <style>#cfgdisp_memorycache { display: none }</style>
      <p id="cfgdisp_memorycache">on: <b id="cfg_memorycache"></b></p><div id="serverlist"></div>)");
  Open();
  Visit(kConfiguration);
  EXPECT_TRUE(browser_.Shows("#cfgdisp_memorycache", "on: 1"));
  Change(Box("server[0].node[0].user"), "bob");
  EXPECT_TRUE(browser_.Shows(StatusOf("server[0].node[0].user"), "Saved"));
}

TEST_F(ConfigurationPage, NoOtherSiteCanShowItInAFrame) {
  Open();
  Visit(kConfiguration);
  ASSERT_TRUE(browser_.Shows(Box("server[0].node[0].ip"), server_.Url()));

  // A site on another port of the same host: the browser sends the key along with its request for
  // the page, which is refused all the same; and the page would refuse to be framed.
  const std::string page =
      "http://localhost:" + std::to_string(web_.Port()) + "/rr/QuorvantaExcelConfig.htm";
  server_.Script("/framing.htm",
                 {.headers = {"Content-Type: text/html"},
                  .body = "<iframe src='" + page + "'></iframe><p id=framing>framing</p>"});
  browser_.Visit(Utf8ToWide("http://localhost:" + std::to_string(server_.Port()) + "/framing.htm"));
  ASSERT_TRUE(browser_.Shows("#framing", "framing"));
  // The frame is listed only after a moment, and without it the check of each address below would
  // pass with nothing to look at.
  EXPECT_TRUE(Eventually([&] { return !browser_.FrameAddresses().empty(); }));
  EXPECT_THAT(browser_.FrameAddresses(), testing::Each(testing::Ne(page)));
  EXPECT_THAT(browser_.Posts(), testing::IsEmpty());
  // The browser notes the refused frame as missing a moment after it has listed the frame.
  std::vector<std::string> faults;
  EXPECT_TRUE(Eventually([&] {
    std::ranges::move(browser_.TakeFaults(), std::back_inserter(faults));
    return !faults.empty();
  }));
  EXPECT_THAT(faults, testing::ElementsAre(page + " is missing"));
}

// A page on another port of localhost is sent the key with each request to the add-in's port, as
// a page of the same site, and is refused all the same: a file of the pages would hide its element,
// and its change would move the server to a port where nothing listens.
TEST_F(ConfigurationPage, APageOnAnotherPortGetsNothingThoughTheBrowserSendsTheKey) {
  WriteDataFile(L"rr(0)_probe.css", "#probe { display: none }");
  Open();
  Visit(kConfiguration);
  ASSERT_TRUE(browser_.Shows(Box("server[0].node[0].ip"), server_.Url()));

  const std::string pages = "http://localhost:" + std::to_string(web_.Port());
  const std::string change = R"({"addr":"server[0].node[0].ip","value":"http://127.0.0.1:9"})";
  // The no-cors mode lets the browser send the post without asking the add-in first, and include
  // makes it send its cookies. The reply is unreadable to the page, and finally runs whether or
  // not the fetch fails, so the sent mark says only that the request is over.
  server_.Script(
      "/other.htm",
      {.headers = {"Content-Type: text/html"},
       .body = "<link rel=stylesheet href='" + pages + "/rr/probe.css'><p id=probe>shown</p>" +
               "<script>fetch('" + pages + "/setconfig', {method: 'POST', mode: 'no-cors', " +
               "credentials: 'include', body: '" + change + "'}).finally(() => " +
               "document.body.insertAdjacentHTML('beforeend', '<p id=sent>sent</p>'));</script>"});
  browser_.Visit(Utf8ToWide("http://localhost:" + std::to_string(server_.Port()) + "/other.htm"));
  ASSERT_TRUE(browser_.Shows("#sent", "sent"));
  EXPECT_EQ(browser_.Text("#probe"), "shown");

  // Opened anew, the page shows the address that the add-in holds, so a change that was accepted
  // would be seen here.
  Visit(kConfiguration);
  EXPECT_TRUE(browser_.Shows(Box("server[0].node[0].ip"), server_.Url()));
}

TEST_F(LogPage, ShowsErrorsWithTheirCountsAndCellsAndTheStatistics) {
  // Puts a script that throws in the place of excel.js; the log page still has to show its report.
  WriteDataFile(L"rr(0)_excel.js", "throw 'the update host has replaced this';");
  Open({{server_.Url(), "ann", "sesame"}});
  Visit(kLog);
  ASSERT_TRUE(browser_.Shows("#report", "No errors"));

  Ask({"product.price", "7"});
  // Five failing calls from four cells: column 2 is B, 26 is Z, 27 is AA and 703 is AAA, as 26 *
  // 26 + 26 + 1. Z calls twice, so the error counts 5 while the list names four cells and says 1
  // more.
  for (const int column : {2, 26, 26, 27, 703}) {
    excel_->Calculate(Pinboard({"x", "", "", "", "", "", "", "", "", kMarkup}, {5, column}));
  }
  browser_.Click("#refresh");
  const std::string message = "Unable to find server (" + std::string(kMarkup) + ")";
  ASSERT_TRUE(browser_.Shows("#errors", message));
  EXPECT_EQ(browser_.Text("#no_errors"), "");
  EXPECT_EQ(browser_.Text("#errors td.number"), "5");
  browser_.Click("#errors summary");
  EXPECT_EQ(browser_.Text("#errors td:last-child"),
            "[Book1]Sheet1!B5\n[Book1]Sheet1!Z5\n[Book1]Sheet1!AA5\n1 more\n[Book1]Sheet1!AAA5");
  EXPECT_THAT(browser_.Text("#log"),
              testing::StartsWith("{\n  \"errors\": [\n    {\n      \"msg\": \"" + message));
  // The five failing calls and the one for product.price.
  EXPECT_EQ(browser_.Text("[data-counter=callcount_pinboard]"), "6");
  EXPECT_THAT(browser_.Text("#pinboards tbody"), HasSubstr("product.price\t1\t1\t0\t0\t"));

  browser_.GoOffline();
  browser_.Click("#refresh");
  EXPECT_TRUE(browser_.Shows("#problem", "Excel is not answering"));
  // Going offline adds the problem but leaves the errors already shown.
  EXPECT_THAT(browser_.Text("#errors"), HasSubstr(message));
}

}  // namespace
}  // namespace quorvanta::test
