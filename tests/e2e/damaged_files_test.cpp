// The files of the data folder, damaged at random.
#include "tests/e2e/damaged_input_fixture.h"
#include "tests/support/addin_clock.h"

namespace quorvanta::test {
namespace {

// It names no update host, which the damage would turn into a stranger's.
constexpr std::string_view kSettings = R"({"autoupdate":1,"autoupdatedaymask":"127",
    "autoupdatereleasetype":0,"usingreportlevel":"240813.5","webserverport":8080,
    "webserverautostart":true,"autocache":1,"startcount":3,"activeserver":"main","own":[{"a":1}]})";

constexpr std::string_view kProfile = R"({"name":"main","uuid":"PROFILE","refserver":["a","b"],
    "node":[{"ip":"https://shop.test:8443/x","user":"ann","pass":"sesame","uuid":"NODEA"},
            {"ip":"[::1]:81","user":"bob","pass":"{dpapi}AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA"}]})";

constexpr std::string_view kDefinitions = R"({"dsa":{"stock":{"friendly":"Stock","table":"products",
    "sqlpred":"depid=2","orderby":"2 desc,pid","basefields":["pid","description"]}}})";

constexpr char kLoaded[] = "All Products (100 rows) ";

class DamagedFiles : public DamagedInputFixture {
 protected:
  void OpenWith(const std::wstring& path, const std::string& contents) {
    ASSERT_TRUE(ReplaceFileContents(path, contents));
    Excel().Open();
    EXPECT_PRED1(IsUtf8Json, web.Get("/excelconfig.json").body);
  }

  // A change saves the whole file, and what was saved must be read back as it was. Which server
  // is active is the settings' to say, and they may name one that the damage renamed.
  void ExpectChangeToLast(const std::wstring& path, std::string_view address,
                          std::string_view value) {
    EXPECT_EQ(web.SetConfig(address, value), 200);
    const std::string before = WithoutActive(web.Get("/excelconfig.json").body);
    OpenWith(path, ReadFileContents(path).value());
    EXPECT_EQ(WithoutActive(web.Get("/excelconfig.json").body), before);
  }

  static std::string WithoutActive(std::string configuration) {
    constexpr std::string_view kActive = R"("active":1,)";
    if (const size_t at = configuration.find(kActive); at != std::string::npos) {
      configuration.erase(at, kActive.size());
    }
    return configuration;
  }
};

TEST_F(DamagedFiles, SettingsNeverKeepTheAddinFromWorkingOrSaving) {
  WriteDataFile(L"server_main.json",
                R"({"uuid":"PROFILE","node":{"uuid":"NODE","ip":")" + server.Url() + R"("}})");
  Run(25, [&](Mutator& mutator) {
    OpenWith(SettingsPath(), mutator.DamageJson(kSettings));
    ExpectChangeToLast(SettingsPath(), "system.autocache", "0");
    EXPECT_EQ(UseSelection("products", mutator), kLoaded);
  });
}

TEST_F(DamagedFiles, AProfileCanAlwaysBeMendedAndUsed) {
  Run(25, [&](Mutator& mutator) {
    OpenWith(ProfilePath("main"), mutator.DamageJson(kProfile));
    // Selections ask only the first node, so none goes to a damaged address.
    ExpectChangeToLast(ProfilePath("main"), "server[0].node[0].ip", server.Url());
    const bool has_node = !web.Data("/excelconfig.json")["servers"][0]["node"].Empty();
    EXPECT_EQ(UseSelection("products", mutator),
              has_node ? kLoaded : "All Products (Fetch failed) ");
  });
}

TEST_F(DamagedFiles, DefinitionsLeaveNoCallWaiting) {
  constexpr Milliseconds kPastReloadInterval{31'000};
  Run(50, [&](Mutator& mutator) {
    ASSERT_TRUE(ReplaceFileContents(ReferenceDataPath(), mutator.DamageJson(kDefinitions)));
    AdvanceAddinClock(kPastReloadInterval);
    UseSelection("stock", mutator);
  });
}

}  // namespace
}  // namespace quorvanta::test
