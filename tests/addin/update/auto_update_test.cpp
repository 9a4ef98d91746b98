/*
 * Runs the add-in's update pass against a real folder and a scripted local host, and judges it by
 * the files, errors and calls that it leaves behind. The fixture writes an installed file; a test
 * then sets up the offer, the build and the add-in's context before it calls RunPass. A good pass
 * swaps the downloaded build in and keeps the old file under its build number. A build that is
 * refused costs one error and leaves the installed file as it was, and the pass goes on to the
 * pages.
 */
#include "addin/update/auto_update.h"

#include <gmock/gmock.h>

#include "addin/config/addin_context.h"
#include "addin/config/error_list.h"
#include "addin/config/settings.h"
#include "addin/update/addin_folder.h"
#include "addin/update/signer_info.h"
#include "foundation/system/environment.h"
#include "foundation/system/file.h"
#include "tests/support/code_signing.h"
#include "tests/support/data_server.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr char kPublisher[] = "Example Retail Ltd";
constexpr char kOldBuild[] = "the old build";
const std::string kNextBuild = std::to_string(kBuildNumber + 1);  // On offer.

std::string UnsignedBuild() {
  std::string image = ReadFileContents(ProgramFolder() + L"update_candidate.dll").value();
  // The pass refuses a build of 1,000,000 bytes, as the TooSmall case shows, so a smaller test
  // file is filled up with zeros to 1,100,000. That also leaves room for the CutShort case, which
  // ends the reply after 1,050,000.
  image.resize(std::max<size_t>(image.size(), 1'100'000));
  return image;
}

// Replaces each occurrence, searching from the start every time, so a replacement that contained
// the text sought would never end. The callers give texts of equal length, such as KERNEL32 and
// KERNEL99, which leaves every offset in the image as it was.
std::string Patched(std::string image, std::string_view from, std::string_view to) {
  for (size_t at; (at = image.find(from)) != std::string::npos;) image.replace(at, from.size(), to);
  return image;
}

std::vector<std::string> Errors() {
  JsonDocument list;
  EXPECT_TRUE(ParseJson(ExcelErrors_ToJson(), list));
  std::vector<std::string> messages;
  for (const JsonValue& error : list["data"]["errors"].GetArray()) {
    messages.emplace_back(StringOf(error["msg"]));
  }
  return messages;
}

// An installation that is due for an update, and a host with nothing on it yet.
class AutoUpdate : public testing::Test {
 public:
  AutoUpdate() {
    ConfigFileReader reader;
    Settings_Load(ScratchFolder() + L"config.json", reader);
    InstallIn(ScratchFolder());
    context.update_source.Set({.host = host.Host(), .record = "v.test", .publisher = kPublisher});
    context.start_count = 4;
    context.auto_update_day_mask = kEveryDay;
  }

  void InstallIn(const std::wstring& folder) {
    context.addin_path.Set(folder + L"Renamed.xll");
    addin = LR"(\\?\)" + context.addin_path.Get();
    // These two names come from the build numbers and not from the installed file's name, which is
    // Renamed.xll here.
    kept = FolderOf(addin) + L"QuorvantaExcel64.xll_" + std::to_wstring(kBuildNumber);
    candidate = FolderOf(addin) + L"QuorvantaExcel64.xll_" + std::to_wstring(kBuildNumber + 1);
    ASSERT_TRUE(ReplaceFileContents(addin, kOldBuild));
  }

  void Publish(const ScriptedReply& reply) {
    host.Script("/online/excel/QuorvantaExcel64.xll", reply);
  }

  std::string PublishGoodBuild() {
    const std::string image = SignedBy(kPublisher, UnsignedBuild());
    Publish({.body = image});
    return image;
  }

  void RunPass() {
    AutoUpdate_ThreadProc({.refresh_pages = [this](double level) { return RefreshPages(level); },
                           .query_version_record = [this](auto) { return ++queries, record; },
                           .start_delay = {}});
  }

  int RefreshPages(double level) {
    refreshed_levels.push_back(level);
    return pages_saved;
  }

  AddinContext& context = TheAddinContext();
  DataServer host{{.tls = Tls::Trusted}};
  std::wstring addin, kept, candidate;
  FileHandle obstacle;

  std::string record = "all:d=" + kNextBuild + ";r=7.5";
  int queries = 0;
  int pages_saved = 4;
  std::vector<double> refreshed_levels;
};

TEST_F(AutoUpdate, SwapsOnceHoweverManyPassesThereAre) {
  const std::string image = PublishGoodBuild();
  ASSERT_TRUE(ReplaceFileContents(kept, "an even older build"));

  RunOnThreads(4, [&](int) { RunPass(); });

  EXPECT_THAT(Errors(), IsEmpty());
  EXPECT_TRUE(ReadFileContents(addin) == image);
  EXPECT_EQ(ReadFileContents(kept), kOldBuild);
  EXPECT_FALSE(FileExists(candidate));
  EXPECT_FALSE(FileExists(L"dircheck.delete"));
  EXPECT_EQ(host.RequestCount(), 1);
  EXPECT_THAT(refreshed_levels, IsEmpty());
}

TEST_F(AutoUpdate, NoneRunsOnceTheSettingsFileWentUnread) {
  PublishGoodBuild();
  context.settings_went_unread = true;
  RunPass();
  EXPECT_EQ(queries, 0);
  EXPECT_EQ(ReadFileContents(addin), kOldBuild);
  EXPECT_THAT(refreshed_levels, IsEmpty());
}

TEST_F(AutoUpdate, LeavesTheFilesToAnotherExcelThatWasFirst) {
  const std::string image = PublishGoodBuild();
  {
    const std::optional<AddinFolder> other = AddinFolder::Claim(addin);
    RunPass();
    EXPECT_EQ(host.RequestCount(), 0);
    ASSERT_TRUE(other.value().Install(kBuildNumber + 1, image, L"Example Retail Ltd"));
  }
  RunPass();

  // A second swap would have moved the other Excel's new build to this name.
  EXPECT_EQ(ReadFileContents(kept), kOldBuild);
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(AutoUpdate, SwapsInAFolderWithALongName) {
  // Names of 120 and 150 characters make 270 even without the rest of the path, beyond the usual
  // limit of 260, while each stays below the 255 allowed for one name. CreateDirectoryW makes one
  // level at a time, so the outer folder comes first.
  const std::wstring folder = ScratchFolder() + std::wstring(120, L'x') + L"\\";
  const std::wstring deeper = folder + std::wstring(150, L'x') + L"\\";
  for (const auto& path : {folder, deeper}) CreateDirectoryW((LR"(\\?\)" + path).c_str(), nullptr);
  InstallIn(deeper);
  const std::string image = PublishGoodBuild();

  RunPass();

  EXPECT_THAT(Errors(), IsEmpty());
  EXPECT_TRUE(ReadFileContents(addin) == image);
}

TEST_F(AutoUpdate, ReadsWhoSignedAFile) {
  ASSERT_TRUE(ReplaceFileContents(candidate, SignedBy(kPublisher, UnsignedBuild())));

  const SignerInfo signer = Signature_GetSignerInfo(candidate).value();

  EXPECT_EQ(signer.subject_name, L"Example Retail Ltd");
  EXPECT_EQ(signer.issuer_name, L"Test Root");
  EXPECT_FALSE(signer.program_name.empty());  // Wine misreads an ASCII name as UTF-16.
  EXPECT_EQ(signer.more_info_link, L"https://example.com/build");
  EXPECT_FALSE(signer.serial_number.empty());
  EXPECT_FALSE(Signature_GetSignerInfo(addin));
}

TEST_F(AutoUpdate, GoesByTheSettingsAndTheOffer) {
  // The build is never published, so a download fails, nothing is swapped and every row meets the
  // same installation. Setting the level to 2 before each pass makes r=3 a refresh and r=2 none.
  // With auto_update 1, a start count of 3 fetches nothing but 4 does; with auto_update 0, a count
  // of 9 still refreshes the pages and 10 no longer does.
  const struct {
    int start_count;
    int auto_update;
    std::string record;
    bool downloads;
    bool refreshes;
  } cases[] = {
      {4, 1, "all:d=" + kNextBuild + ";r=3", true, true},
      {11, 1, "all:d=" + kNextBuild, true, false},
      {3, 1, "all:d=" + kNextBuild + ";r=3", false, true},
      {9, 0, "all:d=" + kNextBuild + ";r=3", false, true},
      {10, 0, "all:d=" + kNextBuild + ";r=3", false, false},
      {4, 1, "all:d=" + std::to_string(kBuildNumber) + ";r=2", false, false},
      {4, 1, "beta:d=" + kNextBuild + ";r=3", false, false},
      {4, 1, "", false, false},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(testing::Message() << one.start_count << " " << one.record);
    context.start_count = one.start_count;
    context.auto_update = one.auto_update;
    context.using_report_level = 2;
    record = one.record;
    const int downloads_before = host.RequestCount();

    RunPass();

    EXPECT_EQ(host.RequestCount() > downloads_before, one.downloads);
    EXPECT_EQ(context.using_report_level == 3, one.refreshes);
  }
}

TEST_F(AutoUpdate, DoesNothingWithoutAHostOrARecordName) {
  for (const UpdateSource& source : {UpdateSource{.host = host.Host()}, {.record = "v.test"}}) {
    context.update_source.Set(source);
    RunPass();
  }
  EXPECT_EQ(queries, 0);
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(AutoUpdate, FetchesNoBuildWhenExcelDidNotSayWhereTheAddinIs) {
  context.addin_path.Set({});
  RunPass();
  EXPECT_EQ(host.RequestCount(), 0);
  // The record offers 7.5, and the refresh is called with its whole part.
  EXPECT_THAT(refreshed_levels, ElementsAre(7));
}

// The first pass saves no page, so the level stays and the second asks again; that one saves a
// page and raises the level to 7.5, so the third has nothing to refresh. Three passes therefore
// give two refreshes.
TEST_F(AutoUpdate, RaisesTheReportLevelOnlyWhenAPageWasSaved) {
  record = "all:r=7.5";
  pages_saved = 0;
  RunPass();
  EXPECT_EQ(context.PageLevel(), 0);

  pages_saved = 1;
  RunPass();
  RunPass();
  EXPECT_THAT(refreshed_levels, ElementsAre(7, 7));
  EXPECT_THAT(ReadFileContents(L"config.json").value(), HasSubstr(R"("usingreportlevel":7.5)"));
}

struct Refusal {
  const char* name;
  void (*arrange)(AutoUpdate&);
  std::string message;  // How it begins.
  // Whether the pass gets as far as loading the downloaded file, told by CANDIDATE_WAS_LOADED.
  bool gets_loaded = false;
};

const std::string kFailed = "Update Download for new version failed. ";
const std::string kNotSigned = kFailed + "XLL not signed by Quorvanta";

const Refusal kRefusals[] = {
    {"Unsigned", [](AutoUpdate& test) { test.Publish({.body = UnsignedBuild()}); }, kNotSigned},
    {"Altered",
     [](AutoUpdate& test) {
       // Altered after it was signed, so the signature no longer fits the bytes.
       test.Publish(
           {.body = Patched(SignedBy(kPublisher, UnsignedBuild()), "DOS mode", "DOS made")});
     },
     kNotSigned},
    {"AnotherPublisher",
     [](AutoUpdate& test) {
       // The expected name is the beginning of this one, so a comparison of the beginning alone
       // would let it pass.
       test.Publish({.body = SignedBy("Example Retail Ltd 2", UnsignedBuild())});
     },
     kNotSigned},
    {"NoExpectedPublisher",
     [](AutoUpdate& test) {
       // Even a signed build is refused when the source names no publisher to compare with.
       test.PublishGoodBuild();
       test.context.update_source.Set({.host = test.host.Host(), .record = "v.test"});
     },
     kNotSigned},
    {"NotOnTheHost", [](AutoUpdate&) {}, kFailed + "HttpResult=404"},
    {"CutShort",
     [](AutoUpdate& test) { test.Publish({.body = UnsignedBuild(), .cut_after = 1'050'000}); },
     kFailed + "HttpResult=0"},
    {"TooSmall", [](AutoUpdate& test) { test.Publish({.body = std::string(1'000'000, 'x')}); },
     kFailed + "Expected 1000000 bytes, got 1000000"},
    {"Unloadable",
     [](AutoUpdate& test) {
       // Patched before it is signed, so the signature holds and the load is what fails: no
       // KERNEL99 can be found, which Windows reports as 126.
       test.Publish(
           {.body = SignedBy(kPublisher, Patched(UnsignedBuild(), "KERNEL32", "KERNEL99"))});
     },
     kFailed + "Loading XLL gave error 126"},
    {"WithoutAnExport",
     [](AutoUpdate& test) {
       // The signature holds and the file loads, but an export is looked up under a name that the
       // patch has changed.
       test.Publish(
           {.body = SignedBy(kPublisher, Patched(UnsignedBuild(), "Pinboard", "Pegboard"))});
     },
     kFailed + "XLL does not have entry points", true},
    {"BlockedWeekday",
     [](AutoUpdate& test) {
       test.PublishGoodBuild();
       SYSTEMTIME now;
       GetLocalTime(&now);
       // Takes today's bit out of the mask: wDayOfWeek counts from Sunday as 0, so a Wednesday
       // clears the bit worth 8.
       test.context.auto_update_day_mask = kEveryDay & ~(1 << now.wDayOfWeek);
     },
     "XLL update blocked, day of week not permitted"},
    {"UnwritableFolder",
     [](AutoUpdate& test) {
       test.PublishGoodBuild();
       // A folder in the place of the trial file, so that opening that file for writing fails.
       CreateDirectoryW(L"dircheck.delete", nullptr);
     },
     "XLL folder not writeable. (errno=13) "},
    {"SaveFails",
     [](AutoUpdate& test) {
       test.PublishGoodBuild();
       CreateDirectoryW(test.candidate.c_str(), nullptr);
     },
     kFailed + "Replacing XLL gave error 5"},
    {"FirstRenameFails",
     [](AutoUpdate& test) {
       test.PublishGoodBuild();
       // Without FILE_SHARE_DELETE among the share flags Windows refuses to rename the open file,
       // with 32 as a sharing violation; reading it stays possible, as the check of its contents
       // needs.
       test.obstacle.Reset(CreateFileW(test.addin.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
     },
     kFailed + "Replacing XLL gave error 32", true},
    {"SecondRenameFails",
     [](AutoUpdate& test) {
       test.PublishGoodBuild();
       // By the second rename the old file has already moved away, so the check of addin also
       // shows that it was moved back.
       SetEnvironmentVariableW(L"CANDIDATE_IS_SCANNED", L"yes");
     },
     kFailed + "Replacing XLL gave error 32", true},
};

class RefusedUpdate : public AutoUpdate, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedUpdate, KeepsTheOldFileAndGoesOnToThePages) {
  GetParam().arrange(*this);

  RunPass();

  EXPECT_EQ(ReadFileContents(addin), kOldBuild);
  EXPECT_THAT(Errors(), ElementsAre(StartsWith(GetParam().message)));
  EXPECT_EQ(EnvironmentVariable(L"CANDIDATE_WAS_LOADED") == L"yes", GetParam().gets_loaded);
  EXPECT_THAT(refreshed_levels, ElementsAre(7));
}

INSTANTIATE_TEST_SUITE_P(AutoUpdate, RefusedUpdate, testing::ValuesIn(kRefusals),
                         [](const auto& refusal) { return refusal.param.name; });

}  // namespace
}  // namespace quorvanta::test
