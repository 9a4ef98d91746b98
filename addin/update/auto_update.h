// Keeps the add-in file and the web pages up to date. A new file takes effect when Excel next loads
// it. All that an update has to say goes to the error list.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "addin/update/version_record.h"
#include "foundation/system/clock.h"

namespace quorvanta {

struct AutoUpdateOptions {
  // The pages lie in a higher room. This fetches those of a page level and tells how many it saved.
  std::function<int(double page_level)> refresh_pages;

  std::function<std::string(std::string_view name)> query_version_record = QueryVersionRecord;

  // How long a settled installation leaves Excel to start in peace.
  Milliseconds start_delay{30'000};
};

// One pass, for a thread of its own: it sleeps, and it waits for the network. Passes of several
// threads take turns, and those after a swap do nothing, as do all once an opening could not read
// the settings file.
void AutoUpdate_ThreadProc(const AutoUpdateOptions& options);

}  // namespace quorvanta
