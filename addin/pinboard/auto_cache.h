// The auto-cache answers descriptions, stock levels and cost prices from whole tables, which cost
// one query each where the pinboards would cost one exchange for every product.
#pragma once

#include <cstdint>
#include <utility>

#include "addin/config/server_profile.h"
#include "addin/pinboard/pinboard_request.h"
#include "addin/pinboard/product_table.h"
#include "foundation/sync/growing_map.h"

namespace quorvanta {

enum class AutoCacheOutcome {
  Answered,
  Wait,  // Its table is on the way, so the request should be offered again.
  AskTheServer,
};

// The product tables of one server, kept until Excel closes. It must outlive the loaders that it
// starts.
struct PinboardAutoCache {
  // Each pinboard name has its own tables: one for every location, or a single one under 0.
  using TableKey = std::pair<const PinboardStats*, int32_t>;

  const ServerProfile& profile;
  GrowingMap<TableKey, ProductTable> tables;
};

// The first request for a table starts its loader. Any thread may call it.
AutoCacheOutcome Pinboard_AnswerAutoCache(PinboardAutoCache& cache, PinboardRequest& request);

}  // namespace quorvanta
