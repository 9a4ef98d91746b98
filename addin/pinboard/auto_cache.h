// The auto-cache answers descriptions, stock levels and cost prices from whole tables, which cost
// one query each where the pinboards would cost one exchange for every product.
#pragma once

#include "addin/config/server_profile.h"
#include "addin/pinboard/pinboard_request.h"
#include "addin/pinboard/product_table.h"

namespace quorvanta {

struct AutoCacheOutcome {
  enum Kind {
    Answered,
    Wait,        // Its table is on the way, so the request should be offered again.
    AwaitTable,  // Its table is on the way, and the request is to await it there.
    AskTheServer,
  };

  Kind kind;
  ProductTable* table = nullptr;  // The one to await.
};

// The first request for a table starts its loader, and the table is kept until Excel closes. Any
// thread may call it, and it never waits.
AutoCacheOutcome Pinboard_AnswerAutoCache(const ServerProfile& profile, PinboardRequest& request);

}  // namespace quorvanta
