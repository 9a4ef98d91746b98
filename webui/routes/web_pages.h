// The pages of the local web server. They come from the update web host, so that they can change
// without a new build, and are cached in the data folder, one set for each page level. The add-in
// carries a copy of each for when the host has none or cannot be reached, and serves its own
// "carried" files only so. Any thread may call these. A page waits for the host for 10 s at most;
// a refresh waits for all of its downloads.
#pragma once

#include <string_view>

#include "webui/http/web_response.h"

namespace quorvanta {

// The page of that name, in any case. 404 for a name that no page may have, or that none has.
WebResponse WebPages_Serve(std::string_view name);

// Downloads the main pages of a level into the cache, and tells how many were saved.
int WebPages_Refresh(double page_level);

}  // namespace quorvanta
