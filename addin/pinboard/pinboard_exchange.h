#pragma once

#include "addin/config/server_profile.h"
#include "addin/pinboard/active_pinboard.h"
#include "addin/pinboard/pinboard_cache.h"

namespace quorvanta {

// Asks the profile's nodes in turn and gives the first reply that decodes, or #NULL! when there is
// none, counted in the request's statistics but not yet delivered. Blocks meanwhile. Any thread may
// call it.
ResultBlock Pinboard_ExecuteHttp(const ServerProfile& profile, PinboardCache& cache,
                                 ActivePinboard& active);

}  // namespace quorvanta
