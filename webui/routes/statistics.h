#pragma once

#include <string>

namespace quorvanta {

// The counters of all parts of the add-in, and the work in flight, as {"data":{...}}.
std::string ExcelStats_ToJson();

}  // namespace quorvanta
