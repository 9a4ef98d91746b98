#include "protocol/transport/query_exchange/road.h"

#include "foundation/sync/slim_lock.h"
#include "foundation/system/clock.h"
#include "foundation/system/module.h"
#include "protocol/transport/query_exchange/address.h"
#include "protocol/transport/query_exchange/deadline.h"
#include "protocol/transport/query_exchange/request.h"
#include "protocol/transport/routing_key.h"

namespace quorvanta {
namespace {

constexpr size_t kLongestKey = 99;
constexpr RoutingKeyRule kKeyRules[] = {{"BUCK", 3}, {"CHPQ", 110}, {"PINB", 19}, {"PIND", 19}};

struct ShimLibrary {
  SlimLock lock;
  HMODULE module = nullptr;  // Stays loaded.
  FARPROC execute = nullptr;
};

constinit ShimLibrary shim;

// A load that fails is tried again at the next exchange.
void LoadShimLibrary() {
  // Nobody needs the library to go on, so nobody waits for it, not even its own start-up.
  const ExclusiveLock loading(shim.lock, kTryOnly);
  if (!loading || shim.module) return;
  shim.module = LoadOptionalLibrary(L"xolint64.dll");
  if (!shim.module) return;
  if (const auto init = FindExport<void(intptr_t)>(shim.module, "Xolint_Init")) {
    init(0);
    shim.execute = GetProcAddress(shim.module, "Xolint_ExecuteZarn");
  }
}

std::string KeyFor(const ZarnLibClient& client, const ZarnLibTransactOptions* options) {
  if (options && !options->key.empty()) return options->key;
  return RoutingKeyOf(client.GetTxBuffer(), kKeyRules, kLongestKey);
}

void Exchange(QueryExchangeRequest& request, ZarnLibClient& client,
              const ZarnLibTransactOptions* options) {
  request.SetClient(client);
  if (options && options->time_limit_ms > 0) {
    const SYSTEMTIME now = UtcNow();
    request.SetTime(QueryExchangeTerms::kSoftDeadline, DeadlineAfter(now, options->time_limit_ms));
  }
  request.Execute(KeyFor(client, options));

  QueryExchangeAddress address;
  address.Bind(request);
  client.AttachRxBuffer(address.Payload(), Attach::Copy);
  client.Notes().handed_over_reply = std::move(request.Answer().reply_file);
}

}  // namespace

bool ExchangeThroughServiceRings(ZarnLibClient& client, const ZarnLibTransactOptions* options) {
  QueryExchangeArea*& area = client.Route().area;
  if (!area) area = QueryExchangeArea_Get();
  if (area && area->settings && area->settings->Has(ServiceFlag::UseShimLibrary)) {
    LoadShimLibrary();
    area = nullptr;
  }
  if (!area) return false;

  const auto request = QueryExchangeRequest::Create(*area, options);
  if (request) Exchange(*request, client, options);
  return request != nullptr;
}

}  // namespace quorvanta
