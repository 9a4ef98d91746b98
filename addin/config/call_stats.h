#pragma once

#include <cstdint>

#include "foundation/sync/thread_stripe.h"
#include "foundation/text/json.h"

namespace quorvanta {

// How often each worksheet function has been called since the add-in was loaded. Every call raises
// one, on any of Excel's calculation threads.
struct CallCounters {
  StripedCounter<uint64_t> pinboard;
  StripedCounter<uint64_t> data_selection;
  StripedCounter<uint64_t> bulk_array;
  StripedCounter<uint64_t> get_value;
};

CallCounters& TheCallCounters();

// Writes the statistics of the calls as members of the open object.
void CallStats_WriteJson(JsonWriter& json);

}  // namespace quorvanta
