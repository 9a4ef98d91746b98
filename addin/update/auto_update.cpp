#include "addin/update/auto_update.h"

#include <cmath>
#include <optional>
#include <utility>

#include "addin/config/addin_context.h"
#include "addin/config/error_list.h"
#include "addin/config/json_readers.h"
#include "addin/config/settings.h"
#include "addin/update/addin_folder.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/clock.h"
#include "foundation/system/download.h"
#include "foundation/system/http_connection.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

// A new installation keeps its file for the first few starts, but gets its pages at once and
// whatever its settings say.
constexpr int32_t kFirstStartThatReplacesFile = 4;
constexpr int32_t kFirstStartThatMayKeepPages = 10;
constexpr int32_t kLastStartWithoutDelay = 10;

constexpr char kAddinOnHost[] = "/online/excel/QuorvantaExcel64.xll";

// Up to this size, a download is an error page rather than a build.
constexpr int32_t kTooSmallForABuild = 1'000'000;

constinit SlimLock pass_lock;
constinit bool swapped = false;  // Guarded by pass_lock.

bool IsTodayIn(int32_t day_mask) {
  const SYSTEMTIME now = LocalNow();
  return (day_mask & (1 << now.wDayOfWeek)) != 0;
}

std::optional<std::string> DownloadBuild(const std::string& host) {
  JsonDocument description;
  Download download =
      RSGeneral_DownloadURL_Direct("https://" + host + kAddinOnHost, {.description = &description});
  if (!IsHttpSuccess(download.status)) {
    ReportFailedUpdate(StringPrintf("HttpResult=%d", download.status));
    return std::nullopt;
  }
  const int32_t expected = Download_ContentLength(description);
  if (expected <= kTooSmallForABuild || std::cmp_not_equal(download.body.size(), expected)) {
    ReportFailedUpdate(StringPrintf("Expected %d bytes, got %zu", expected, download.body.size()));
    return std::nullopt;
  }
  return std::move(download.body);
}

// True when the offered build has taken the add-in's place.
bool UpdateFile(const AddinContext& context, const UpdateSource& source, int32_t build) {
  if (context.start_count < kFirstStartThatReplacesFile || context.auto_update == 0) return false;
  if (build <= kBuildNumber) return false;

  // Without a path the download would land in the current directory.
  const std::wstring addin_path = context.addin_path.Get();
  if (addin_path.empty()) return false;

  const std::optional<AddinFolder> folder = AddinFolder::Claim(addin_path);
  if (!IsTodayIn(context.auto_update_day_mask)) {
    ExcelErrors_Add("XLL update blocked, day of week not permitted");
    return false;
  }
  if (!folder) return false;

  const std::optional<std::string> image = DownloadBuild(source.host);
  return image && folder->Install(build, *image, Utf8ToWide(source.publisher));
}

void UpdatePages(AddinContext& context, double report_level, const AutoUpdateOptions& options) {
  if (context.start_count >= kFirstStartThatMayKeepPages && context.auto_update == 0) return;
  if (report_level <= context.using_report_level) return;
  if (options.refresh_pages(std::trunc(report_level)) == 0) return;

  context.using_report_level = report_level;
  Settings_Save();
}

}  // namespace

void AutoUpdate_ThreadProc(const AutoUpdateOptions& options) {
  AddinContext& context = TheAddinContext();
  const UpdateSource source = context.update_source.Get();
  if (source.record.empty() || source.host.empty()) return;
  if (context.start_count > kLastStartWithoutDelay) SleepFor(options.start_delay);

  const ExclusiveLock turn(pass_lock);
  if (swapped || context.settings_went_unread) return;

  const UpdateOffer offer =
      ParseVersionRecord(options.query_version_record(source.record),
                         ReleaseType{context.auto_update_release_type.load()});
  swapped = UpdateFile(context, source, offer.build);

  // The pages on offer may need the new build, which is not the one that is running.
  if (!swapped) UpdatePages(context, offer.report_level, options);
}

}  // namespace quorvanta
