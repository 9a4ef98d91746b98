// Settings and profile files that the opening cannot read: none of the user's settings is lost.

#include <algorithm>

#include <gmock/gmock.h>

#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"
#include "tests/e2e/pinboard_fixture.h"
#include "tests/support/child_program.h"
#include "tests/support/sample_shop.h"
#include "tests/support/stand_in_shell.h"

namespace quorvanta::test {
namespace {

using testing::HasSubstr;

// The first two values differ from the fresh settings below, so the configuration shows whether
// the file was read. The key "own" is in no fresh settings and shows whether a save keeps what the
// user added.
constexpr std::string_view kSettings =
    R"({"autoupdate":0,"autoupdatedaymask":3,"autocache":0,"activeserver":"main","own":[1]})";

// The settings that no file gives.
constexpr std::string_view kFreshSettings =
    R"({"autoupdate":1,"autoupdatedaymask":111,"autoupdatereleasetype":0,"usingreportlevel":0.0,)"
    R"("webserverport":0,"webserverautostart":0,"autocache":0,"startcount":0})";

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Whether another program has the file open without sharing.
bool IsHeld(const std::wstring& path) {
  // The error code is looked at only after a failed read. A file that is merely missing does not
  // count as held.
  return !ReadFileContents(path) && GetLastError() == ERROR_SHARING_VIOLATION;
}

// The files of the opening, and the pages of the add-in on whatever port the settings left them.
class UnreadFiles : public testing::Test {
 protected:
  UnreadFiles() {
    WriteProfile("main", {{server_.Url(), "ann", "sesame"}});
    WriteDataFile(L"config.json", kSettings);
  }

  // Runs before the members are destroyed, so the add-in and its data server are still there to
  // finish what is in flight.
  void TearDown() override {
    if (web_) {
      EXPECT_TRUE(Eventually([this] { return web_->HasNothingInFlight(); }));
    }
  }

  // Opens the add-in, and the pages once they are there.
  void Open() {
    if (excel_) {
      excel_->Open();
    } else {
      excel_.emplace();
    }
    // The client of the first opening serves the later ones too, so the pages must stay on the
    // same port.
    if (web_) return;
    const std::wstring address = OpenFromMenu("ExcelCalls_SetupServer");
    const size_t pages = address.find(L"/rr/");
    // The colon is sought backwards from "/rr/", which passes over the one behind the scheme. From
    // ":8081/rr/", for example, the number read is 8081.
    const auto port = LeadingInt(WideToAnsi(address.substr(address.rfind(L':', pages) + 1)));
    web_.emplace(static_cast<uint16_t>(port));
  }

  // Has another program hold the files, the settings and the profile by default, until `go_` is
  // set and so much longer, or for good with 0.
  void Hold(std::optional<ChildProgram>& holder, int milliseconds,
            const std::vector<std::wstring>& paths = {}) {
    const std::vector<std::wstring> held = paths.empty() ? std::vector{settings_, profile_} : paths;
    std::wstring arguments = L"hold " + kGoEvent + L" " + std::to_wstring(milliseconds);
    for (const std::wstring& path : held) arguments += L" " + Quoted(path);
    holder.emplace(L"file_holder.exe", arguments);
    // Asks without waiting, and holds an exit code only once the program has ended.
    const auto ended = [&] { return holder->WaitForExit({}); };
    // Stops waiting as well when the program has ended, so that a holder that failed is reported
    // at once with its exit code. These assertions leave only this function, which is why callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(Eventually([&] { return std::ranges::all_of(held, IsHeld) || ended(); }));
    ASSERT_FALSE(ended()) << "exit code " << ended().value_or(0);
  }

  // Twenty different products in twenty rows, so that errors counted per call come to 20.
  std::vector<CellValue> CalculateTwenty() {
    std::vector<Formula> formulas;
    for (int row = 1; row <= 20; ++row) {
      formulas.push_back(Pinboard({"product.price", std::to_string(row)}, {.row = row}));
    }
    return excel_->Calculate(formulas);
  }

  std::string Configuration() const { return ToJsonText(web_->Data("/excelconfig.json")); }

  // The messages of the error list that hold `part`, with their counts.
  std::map<std::string, int> ErrorsAbout(std::string_view part) const {
    std::map<std::string, int> found;
    for (const auto& [message, error] : web_->Errors()) {
      if (message.find(part) != std::string::npos) found[message] = error.count;
    }
    return found;
  }

  // Lets the other program go on.
  const std::wstring kGoEvent = L"QuorvantaTestGo" + std::to_wstring(GetCurrentProcessId());
  // A manual-reset event, not set at first. Once set it stays so, and a program that comes to wait
  // for it later still goes on. The process id in its name keeps test programs that run side by
  // side apart.
  const KernelHandle go_{CreateEventW(nullptr, TRUE, FALSE, kGoEvent.c_str())};

  const std::wstring settings_ = SettingsPath();
  const std::wstring profile_ = ProfilePath("main");
  DataServer server_;
  // Empty until Open, so that a test can still replace the files before the add-in first sees
  // them.
  std::optional<StandInExcel> excel_;
  std::optional<WebClient> web_;
};

TEST_F(UnreadFiles, FilesHeldThroughTheOpeningAreNeverWrittenAndAreReadOnceFree) {
  // Read beforehand, because nobody else can read the files once they are held.
  const std::string settings = ReadFileContents(settings_).value();
  const std::string profile = ReadFileContents(profile_).value();
  std::optional<ChildProgram> holder;
  ASSERT_NO_FATAL_FAILURE(Hold(holder, 0));

  Open();
  for (const CellValue& value : CalculateTwenty()) EXPECT_EQ(value, kNullError);
  EXPECT_EQ(web_->SetConfig("system.autocache", "1"), 400);
  EXPECT_EQ(web_->SetConfig("server[0].refserver", "elsewhere"), 400);
  // A new server named "main" would be saved to the very file that could not be read, so it is
  // refused like the edits.
  EXPECT_EQ(web_->SetConfig("server[*new*]", R"({"name":"main","ip":"h"})"), 400);
  EXPECT_THAT(Configuration(), HasSubstr(R"("autoupdatedaymask":111,)"));
  for (const char* file : {"config.json at opening", "server_main.json at opening"}) {
    const auto errors = ErrorsAbout(file);
    EXPECT_THAT(errors, testing::ElementsAre(testing::Pair(
                            HasSubstr("another program has it open. It is left as it is, and "
                                      "nothing is saved to it"),
                            1)))
        << file;
  }
  // The fresh settings have "autoupdate":1, but the unread file may say 0, as it does here.
  EXPECT_THAT(ErrorsAbout("config.json"),
              testing::Contains(
                  testing::Key(HasSubstr("until the add-in is opened again. Self-update is off"))));

  holder.reset();
  EXPECT_EQ(ReadFileContents(settings_), settings);
  EXPECT_EQ(ReadFileContents(profile_), profile);
  // The files are free again, but what the add-in holds in memory did not come from them, so
  // saving stays refused until the next opening.
  EXPECT_EQ(web_->SetConfig("server[0].refserver", "elsewhere"), 400);

  Open();
  EXPECT_THAT(Configuration(), HasSubstr(R"("autoupdate":0,"autoupdatedaymask":3,)"));
  EXPECT_THAT(Configuration(), HasSubstr(R"("ip":")" + server_.Url() + R"(","user":"ann")"));
  EXPECT_EQ(excel_->Calculate(Pinboard({"product.price", "7"})), SamplePrice(7));
  EXPECT_EQ(web_->SetConfig("server[0].refserver", "elsewhere"), 200);
  EXPECT_THAT(ReadFileContents(settings_), testing::Optional(HasSubstr(R"("own":[1])")));
}

// The server that the settings make active may be known only to a file that could not be read:
// the settings, or a server's file, which then goes by its file's name.
TEST_F(UnreadFiles, NoOtherServerStandsInForAnActiveOneThatCouldNotBeRead) {
  WriteDataFile(L"server_main.json", R"({"name":"Main Shop","node":[{"ip":"h"}]})");
  WriteSettings(R"({"activeserver":"Main Shop"})");
  // This server could answer. If it stood in for the active one, the calls below would give prices
  // instead of the error.
  WriteProfile("a", {{server_.Url(), "ann", "sesame"}});
  for (const std::wstring& file : {profile_, settings_}) {
    SCOPED_TRACE(WideToUtf8(file));
    std::optional<ChildProgram> holder;
    ASSERT_NO_FATAL_FAILURE(Hold(holder, 0, {file}));
    Open();
    for (const CellValue& value : CalculateTwenty()) EXPECT_EQ(value, kNullError);
    // Whether this save is accepted is not the point. If it is, it must not write another active
    // server, which is checked after the loop.
    std::ignore = web_->SetConfig("system.autocache", "0");
  }
  EXPECT_THAT(ReadFileContents(settings_),
              testing::Optional(HasSubstr(R"("activeserver":"Main Shop")")));
}

TEST_F(UnreadFiles, FilesHeldForAMomentAtTheOpeningAreRead) {
  Open();
  std::optional<ChildProgram> holder;
  ASSERT_NO_FATAL_FAILURE(Hold(holder, 200));
  // Set before the opening, so that the files are still held as it begins and come free 200 ms
  // later, while it is under way.
  SetEvent(go_.Get());
  Open();
  EXPECT_THAT(web_->Errors(), testing::IsEmpty());
  EXPECT_THAT(Configuration(), HasSubstr(R"("autoupdate":0,"autoupdatedaymask":3,)"));
  EXPECT_EQ(excel_->Calculate(Pinboard({"product.price", "7"})), SamplePrice(7));
  // The file began without a count, so 2 means that both openings were counted and saved, the
  // second in spite of the holder.
  EXPECT_THAT(ReadFileContents(settings_), testing::Optional(HasSubstr(R"("startcount":2)")));
}

TEST_F(UnreadFiles, DamagedFilesAreKeptAsideAndTheAddinGoesOnWithoutThem) {
  // The cut falls inside the second key, so the JSON breaks off after 30 characters and the error
  // is at column 31.
  const std::string settings(kSettings.substr(0, 30));
  // The comma after "h" is followed by a closing brace, which stands at column 34.
  const std::string profile = R"({"name":"main","node":[{"ip":"h",}]})";
  WriteDataFile(L"config.json", settings);
  WriteDataFile(L"server_main.json", profile);

  Open();
  EXPECT_EQ(ReadFileContents(settings_ + L".unreadable"), settings);
  EXPECT_EQ(ReadFileContents(profile_ + L".unreadable"), profile);
  EXPECT_FALSE(FileExists(settings_));
  EXPECT_EQ(
      ErrorsAbout("config.json.unreadable, since it is not valid JSON at line 1, column 31").size(),
      1u);
  EXPECT_EQ(ErrorsAbout("server_main.json.unreadable, since it is not valid JSON at line 1, "
                        "column 34. The add-in goes on as without it")
                .size(),
            1u);
  for (const CellValue& value : CalculateTwenty()) EXPECT_EQ(value, kNullError);
  EXPECT_EQ(web_->ErrorCount("No data server is defined.  Please create or select a server"), 20);

  // With the damaged file out of the way, saving is allowed again. The file then holds the fresh
  // settings alone, with nothing taken from the damaged one.
  EXPECT_EQ(web_->SetConfig("system.autocache", "0"), 200);
  EXPECT_EQ(ReadFileContents(settings_), kFreshSettings);
  EXPECT_EQ(web_->SetConfig("server[*new*]", R"({"name":"main","ip":")" + server_.Url() + "\"}"),
            200);
  EXPECT_EQ(excel_->Calculate(Pinboard({"product.price", "7"})), SamplePrice(7));
}

// The add-in's save writes a draft beside the file and renames it over the file.
TEST_F(UnreadFiles, OnlyDraftsOfSavesThatEndedLongAgoAreRemoved) {
  const std::wstring abandoned = profile_ + L".4242.tmp", recent = settings_ + L".77.tmp";
  const std::wstring kept_names[] = {settings_ + L".tmp", DataFolder() + L"notes.x.tmp"};
  WriteDataFile(L"server_main.json.4242.tmp", R"({"node":[{"pass":"sesame"}]})");
  for (const std::wstring& path : kept_names) WriteDataFile(path.substr(DataFolder().size()), "");
  {
    // Opened without sharing, so the block must close it before the add-in opens, or the draft
    // could not be removed.
    const FileHandle file(CreateFileW(abandoned.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The difference keeps the finer unit of 100 ns, in which two hours are 72,000,000,000 ticks.
    const auto long_ago = std::bit_cast<FILETIME>(TicksOf(now) - std::chrono::hours(2));
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &long_ago));
  }
  WriteDataFile(L"config.json.77.tmp", "{}");

  // Another program's save is halfway while the add-in opens. Its draft must survive, or there
  // would be nothing left to rename over the settings.
  const std::wstring written = settings_ + L".31337.tmp";
  const ChildProgram writer(
      L"file_holder.exe", L"draft " + Quoted(written) + L" " + Quoted(settings_) + L" " + kGoEvent);
  ASSERT_TRUE(Eventually([&] { return IsHeld(written) || writer.WaitForExit({}); }));
  ASSERT_FALSE(writer.WaitForExit({}));

  Open();
  EXPECT_FALSE(FileExists(abandoned));
  EXPECT_TRUE(FileExists(recent));
  for (const std::wstring& path : kept_names) EXPECT_TRUE(FileExists(path));
  EXPECT_TRUE(FileExists(written));
  SetEvent(go_.Get());
  EXPECT_EQ(writer.WaitForExit(kPatience), 0u);
  EXPECT_EQ(ReadFileContents(settings_), R"({"written":1})");
}

// A second opening in one Excel gives what a first one with the same file would.
TEST_F(UnreadFiles, EachOpeningTakesTheSettingsFileAsItFindsIt) {
  Open();
  ASSERT_THAT(Configuration(), HasSubstr(R"("autoupdate":0,)"));
  ASSERT_THAT(Configuration(), HasSubstr(R"("active":1)"));

  WriteDataFile(L"config.json", "");
  Open();
  // An empty file is left as it is. The mask goes from 3 back to 111, so nothing is carried over
  // from the opening before.
  EXPECT_EQ(ReadFileContents(settings_), "");
  EXPECT_THAT(Configuration(), HasSubstr(R"("autoupdate":1,"autoupdatedaymask":111,)"));

  WriteDataFile(L"config.json", kSettings.substr(0, 20));
  Open();
  EXPECT_FALSE(FileExists(settings_));
  EXPECT_EQ(ReadFileContents(settings_ + L".unreadable"), kSettings.substr(0, 20));

  // Now there is no settings file at all. The server that was active at the first opening must not
  // be remembered, nor the key "own" come back with the next save.
  Open();
  EXPECT_FALSE(FileExists(settings_));
  EXPECT_THAT(Configuration(), testing::Not(HasSubstr(R"("active":1)")));
  EXPECT_EQ(web_->SetConfig("system.autocache", "0"), 200);
  EXPECT_EQ(ReadFileContents(settings_), kFreshSettings);
}

}  // namespace
}  // namespace quorvanta::test
