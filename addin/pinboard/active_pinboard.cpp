/*
 * Keeps a request usable after the worksheet call that made it, and lists it for the statistics
 * while it exists. The constructor copies the texts, then claims the handle, and joins the shared
 * set last, so that the statistics cannot meet a request whose query still points into Excel's
 * memory.
 */
#include "addin/pinboard/active_pinboard.h"

#include <set>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/text/json.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

struct LiveSet {
  SlimLock lock;
  std::set<const ActivePinboard*> members;
};

LiveSet& TheLiveSet() {
  static Immortal<LiveSet> live;
  return *live;
}

}  // namespace

ActivePinboard::ActivePinboard(PinboardRequest request, const ServerProfile& profile)
    : request_(std::move(request)), profile_(profile) {
  CopyTexts();
  request_.call.Claim(this);

  LiveSet& live = TheLiveSet();
  const ExclusiveLock joining(live.lock);
  live.members.insert(this);
}

ActivePinboard::~ActivePinboard() {
  // This runs before the members are destroyed, and it waits for any WriteJson that is reading
  // them under the shared lock.
  LiveSet& live = TheLiveSet();
  const ExclusiveLock leaving(live.lock);
  live.members.erase(this);
}

// Excel frees the arguments when the worksheet function returns.
void ActivePinboard::CopyTexts() {
  // The copy is finished before any view is set, because an append can move the buffer and leave
  // earlier views dangling.
  ForEachText(request_.query, [this](std::string_view text) { texts_ += text; });

  std::string_view copies = texts_;
  // Relies on the same order of texts as above, so the sizes alone cut the buffer: "ab", "" and
  // "c" are joined as "abc" and cut again after 2, 0 and 1 bytes.
  ForEachText(request_.query, [&copies](std::string_view& text) {
    text = copies.substr(0, text.size());
    copies.remove_prefix(text.size());
  });
}

void ActivePinboard::WriteJson(JsonWriter& json) const {
  const PinboardQuery& query = request_.query;
  const AsyncHandle& handle = request_.call.Handle();

  json.StartObject();
  json.Member("sheet", caller_.sheet);
  json.Member("cell", caller_.cell);
  json.Member("pinboard", query.name);
  for (size_t i = 0; i < query.parameters.size(); ++i) {
    if (!query.parameters[i].empty()) json.Member(kParameterNames[i], query.parameters[i]);
  }
  json.Member("df", history_.load());
  json.Member("handle", PointerText(handle.Id()));
  // An empty optional also differs from this object, so a lost handle and one with another owner
  // both end up here.
  if (const std::optional<HandleOwner> owner = HandleTrack_Owner(handle); owner != this) {
    json.Member("handleerror", owner ? "Handle is not this request" : "Handle not found");
  }
  json.Member("server", PointerText(&profile_));
  json.EndObject();
}

void ActivePinboards_WriteJson(JsonWriter& json) {
  LiveSet& live = TheLiveSet();
  const SharedLock reading(live.lock);
  if (live.members.empty()) return;

  json.Member("activepinboardcount", live.members.size());
  json.StartArray("activepinboards");
  for (const ActivePinboard* const member : live.members) member->WriteJson(json);
  json.EndArray();
}

}  // namespace quorvanta
