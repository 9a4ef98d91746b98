#pragma once

#include <cstdint>

#include "addin/config/server_profile.h"
#include "addin/pinboard/product_table.h"

namespace quorvanta {

struct PinboardLoaderJob {
  ProductFact fact;
  int32_t location;  // Of the stock, for ProductFact::OnHand.
  const ServerProfile& profile;
  ProductTable& table;
};

// Fetches the table from the profile's first node with one query, and ends its loading whatever
// comes of that.
void PinboardLoader_ThreadProc(const PinboardLoaderJob& job);

}  // namespace quorvanta
