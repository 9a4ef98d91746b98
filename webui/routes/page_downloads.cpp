#include "webui/routes/page_downloads.h"

#include <algorithm>
#include <utility>

#include "foundation/sync/thread.h"
#include "foundation/system/exception_barrier.h"

namespace quorvanta {
namespace {

// A browser gives up on a page long before a silent host is given up.
constexpr Milliseconds kLongestWaitForHost{10'000};

constexpr Milliseconds kPauseAfterFailure = std::chrono::minutes(10);

// How often a waiting request reads the tick clock again, which tests put forward.
constexpr Milliseconds kClockGlance{100};

}  // namespace

std::optional<std::string> PageDownloads::Get(const std::wstring& cache_path, Download download) {
  const ExclusiveLock hold(lock_);
  ForgetOldFailures();
  if (failed_until_.contains(cache_path)) return std::nullopt;

  std::shared_ptr<Fetch>& running = running_[cache_path];
  if (!running) {
    running = std::make_shared<Fetch>();
    if (!StartThread([this, cache_path, fetch = running, download = std::move(download)] {
          Run(cache_path, fetch, download);
        })) {
      running_.erase(cache_path);
      return std::nullopt;
    }
  }

  const std::shared_ptr<Fetch> fetch = running;
  const TickTime give_up = TickClock::now() + kLongestWaitForHost;
  for (TickTime now = TickClock::now(); !fetch->ended && now < give_up; now = TickClock::now()) {
    fetch_ended_.WaitFor(hold, std::min(kClockGlance, give_up - now), [&] { return fetch->ended; });
  }
  if (fetch->ended) return fetch->page;

  // The requests of the next minutes are served at once, as if the host had no page. Should it
  // still come, it is saved, and they have it.
  failed_until_.insert_or_assign(cache_path, TickClock::now() + kPauseAfterFailure);
  return std::nullopt;
}

void PageDownloads::Run(const std::wstring& cache_path, const std::shared_ptr<Fetch>& fetch,
                        const Download& download) {
  std::optional<std::string> page;
  RunGuarded([&] { page = download(); });

  const ExclusiveLock hold(lock_);
  fetch->ended = true;
  fetch->page = std::move(page);
  running_.erase(cache_path);
  fetch_ended_.WakeAll();
  if (fetch->page) {
    failed_until_.erase(cache_path);
  } else {
    failed_until_.insert_or_assign(cache_path, TickClock::now() + kPauseAfterFailure);
  }
}

// So that the record stays as small as the set of pages asked for in ten minutes.
void PageDownloads::ForgetOldFailures() {
  const TickTime now = TickClock::now();
  std::erase_if(failed_until_, [now](const auto& failure) { return failure.second <= now; });
}

}  // namespace quorvanta
