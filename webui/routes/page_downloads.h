// The downloads of pages that are not cached. Each runs on a thread of its own, so that a request
// waits for the host for 10 s at most, and a page that comes later is still saved. A page is
// downloaded once at a time, and one that the host did not give is not asked for again for ten
// minutes. Any thread may call it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/sync/slim_lock.h"

namespace quorvanta {

class PageDownloads {
 public:
  // Downloads the page and saves it. Nothing when the host did not give it.
  using Download = std::function<std::optional<std::string>()>;

  // The page of that cache file, when the host gives it in time. Joins a download of it that runs;
  // else starts `download`, unless the host failed to give the page in the last ten minutes.
  std::optional<std::string> Get(const std::wstring& cache_path, Download download);

 private:
  struct Fetch {
    bool ended = false;
    std::optional<std::string> page;
  };

  void Run(const std::wstring& cache_path, const std::shared_ptr<Fetch>& fetch,
           const Download& download);
  void ForgetOldFailures();

  SlimLock lock_;  // Guards all below.
  Condition fetch_ended_;
  std::map<std::wstring, std::shared_ptr<Fetch>> running_;
  std::map<std::wstring, TickTime> failed_until_;
};

}  // namespace quorvanta
