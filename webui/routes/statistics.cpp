/*
 * Builds the statistics document by passing one JSON writer through each part of the add-in in
 * turn. The parts share the "data" object, so each must close what it opens and use member names
 * of its own.
 */
#include "webui/routes/statistics.h"

#include "addin/config/call_stats.h"
#include "addin/excel/handle_track.h"
#include "addin/excel/result_pools.h"
#include "addin/pinboard/active_network_call.h"
#include "addin/pinboard/active_pinboard.h"
#include "addin/pinboard/pinboard_stats.h"

namespace quorvanta {

std::string ExcelStats_ToJson() {
  JsonWriter json;
  json.StartObject();
  json.StartObject("data");
  CallStats_WriteJson(json);
  PinboardStats_WriteJson(json);
  XlMemory_WriteJson(json);
  ServerList_WriteNetworkJson(json);
  ActivePinboards_WriteJson(json);
  HandleTrack_WriteJson(json);
  json.EndObject();
  json.EndObject();
  return json.Text();
}

}  // namespace quorvanta
