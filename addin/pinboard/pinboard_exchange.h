#pragma once

#include "addin/config/server_profile.h"
#include "addin/pinboard/active_pinboard.h"
#include "addin/pinboard/pinboard_cache.h"

namespace quorvanta {

// Asks the profile's nodes in turn and answers the request with the first reply that decodes, or
// with #NULL! when there is none. Blocks meanwhile. Any thread may call it.
void Pinboard_ExecuteHttp(const ServerProfile& profile, PinboardCache& cache,
                          ActivePinboard& active);

}  // namespace quorvanta
