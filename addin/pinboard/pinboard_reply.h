#pragma once

#include <string_view>

#include "addin/pinboard/pinboard_cache.h"

namespace quorvanta {

// The answer in a server's reply, which is a packet or JSON. The kinds of answer that are cached
// are filed under the request. Null when the reply does not decode.
ResultBlock Pinboard_ParseResponse(std::string_view reply, const PinboardRequest& request,
                                   PinboardCache& cache);

}  // namespace quorvanta
