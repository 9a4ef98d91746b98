#include "addin/pinboard/pinboard.h"

#include "addin/config/call_stats.h"
#include "addin/config/server_list.h"
#include "addin/excel/results.h"
#include "addin/pinboard/pinboard_pool.h"

namespace quorvanta {
namespace {

// Asking Excel for the calling cell costs more than a cached answer, and only an error needs it.
const ServerProfile* ChooseServer(std::string_view server_override) {
  const bool unknown = !server_override.empty() && !ServerList_FindByName(server_override);
  return ServerList_ChooseForCall(server_override, unknown ? GetCallingCell() : CallingCell());
}

}  // namespace

void AnswerPinboard(AsyncCall call, const PinboardQuery& query, std::string_view server_override) {
  ++TheCallCounters().pinboard;
  const ServerProfile* const profile = query.name.empty() ? nullptr : ChooseServer(server_override);
  if (!profile) {
    call.Answer(NullResult());
    return;
  }

  PinboardStats& stats = PinboardStats_For(query.name);
  ++stats.count;
  PinboardPool_Submit(*profile, {query, stats, std::move(call)});
}

}  // namespace quorvanta
