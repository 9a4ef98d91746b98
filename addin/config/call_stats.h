#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/text/json.h"

namespace quorvanta {

// How often each worksheet function has been called since the add-in was loaded.
struct CallCounters {
  std::atomic<uint64_t> pinboard = 0;
  std::atomic<uint64_t> data_selection = 0;
  std::atomic<uint64_t> bulk_array = 0;
  std::atomic<uint64_t> get_value = 0;
};

CallCounters& TheCallCounters();

// Writes the statistics of the calls as members of the open object.
void CallStats_WriteJson(JsonWriter& json);

}  // namespace quorvanta
