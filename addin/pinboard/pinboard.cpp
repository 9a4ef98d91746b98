#include "addin/pinboard/pinboard.h"

#include "addin/config/call_stats.h"
#include "addin/config/server_list.h"
#include "addin/excel/results.h"
#include "addin/pinboard/pinboard_pool.h"

namespace quorvanta {

void AnswerPinboard(AsyncCall call, const PinboardQuery& query, std::string_view server_override) {
  ++TheCallCounters().pinboard;
  const ServerProfile* const profile =
      query.name.empty()
          ? nullptr
          : ServerList_ChooseForCall(server_override,
                                     server_override.empty() ? CallingCell() : GetCallingCell());
  if (!profile) {
    call.Answer(NullResult());
    return;
  }

  PinboardStats& stats = PinboardStats_For(query.name);
  ++stats.count;
  PinboardPool_Submit(*profile, {query, stats, std::move(call)});
}

}  // namespace quorvanta
