// The auto-cache answers descriptions, stock levels and cost prices from whole tables, which cost
// one query each where the pinboards would cost one exchange for every product.
#pragma once

#include "addin/config/server_profile.h"
#include "addin/pinboard/pinboard_request.h"

namespace quorvanta {

enum class AutoCacheOutcome {
  Answered,
  Wait,  // Its table is on the way, so the request should be offered again.
  AskTheServer,
};

// The first request for a table starts its loader, and the table is kept until Excel closes. Any
// thread may call it.
AutoCacheOutcome Pinboard_AnswerAutoCache(const ServerProfile& profile, PinboardRequest& request);

}  // namespace quorvanta
