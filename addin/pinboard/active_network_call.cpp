/*
 * Keeps one list for the whole process of the network calls in progress. A call puts itself on the
 * list when it is constructed and takes itself off when it is destroyed, both under the exclusive
 * lock. The statistics read the list under the shared lock.
 */
#include "addin/pinboard/active_network_call.h"

#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/text/json.h"

namespace quorvanta {
namespace {

struct RunningCalls {
  SlimLock lock;
  std::vector<const ActiveNetworkCall*> calls;  // The oldest first.
};

RunningCalls& TheRunningCalls() {
  static Immortal<RunningCalls> running;
  return *running;
}

}  // namespace

ActiveNetworkCall::ActiveNetworkCall(std::wstring_view url) : url_(url) {
  RunningCalls& running = TheRunningCalls();
  const ExclusiveLock joining(running.lock);
  running.calls.push_back(this);
}

ActiveNetworkCall::~ActiveNetworkCall() {
  RunningCalls& running = TheRunningCalls();
  const ExclusiveLock leaving(running.lock);
  // Erasing keeps the order of the others, so the oldest stays first.
  std::erase(running.calls, this);
}

void ActiveNetworkCall::WriteJson(JsonWriter& json) const {
  json.StartObject();
  json.Member("url", url_);
  json.Member("elapms", (TickClock::now() - start_).count());
  json.EndObject();
}

void ServerList_WriteNetworkJson(JsonWriter& json) {
  RunningCalls& running = TheRunningCalls();
  // A call's destructor needs this lock exclusively, so no listed call can go away while it is
  // being written.
  const SharedLock reading(running.lock);
  if (running.calls.empty()) return;

  json.StartArray("activenetwork");
  for (const ActiveNetworkCall* const call : running.calls) call->WriteJson(json);
  json.EndArray();
}

}  // namespace quorvanta
