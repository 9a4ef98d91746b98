#include "addin/config/call_stats.h"

namespace quorvanta {

CallCounters& TheCallCounters() {
  static constinit CallCounters counters;
  return counters;
}

void CallStats_WriteJson(JsonWriter& json) {
  const CallCounters& counters = TheCallCounters();
  json.Member("callcount_pinboard", counters.pinboard.load());
  json.Member("callcount_dataselection", counters.data_selection.load());
  json.Member("callcount_getbulkarray", counters.bulk_array.load());
  json.Member("callcount_getvalue", counters.get_value.load());
}

}  // namespace quorvanta
