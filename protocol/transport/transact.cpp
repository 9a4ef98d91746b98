// The choice of the road by which a request reaches its server.
#include <optional>

#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/host/zarn_lib_host.h"
#include "protocol/transport/local_agent/road.h"
#include "protocol/transport/pipe_road.h"
#include "protocol/transport/query_exchange/road.h"
#include "protocol/transport/zarn_lib_proxy.h"

namespace quorvanta {
namespace {

constexpr int kNotExchanged = 0;
constexpr int kExchanged = 1;

struct Exchange {
  ZarnLibClient& client;
  ZarnLibRequestResult* result;
  const ZarnLibTransactOptions* options;
  QueryExchangeArea* area;
};

// A road gives the result of the exchange, or nothing when it is not open to it.
using Road = std::optional<int>(const Exchange&);

std::optional<int> ByProxy(const Exchange& exchange) {
  const ZarnLibProxy* const proxy = exchange.client.Route().proxy;
  if (!proxy) return std::nullopt;
  return proxy->Transact(exchange.client, exchange.result, exchange.area);
}

std::optional<int> ByPreferredPipe(const Exchange& exchange) {
  const ZarnLibTransactOptions* const options = exchange.options;
  if (!options || !options->prefer_pipe || options->pipe_name.empty()) return std::nullopt;
  ExchangeThroughCallersPipe(exchange.client, options->pipe_name);
  return kExchanged;
}

std::optional<int> ByHost(const Exchange& exchange) {
  ZarnLibHost* const host = exchange.client.Route().host;
  if (!host) return std::nullopt;
  const bool exchanged = host->TransactTraced(exchange.client, exchange.result, exchange.options);
  return exchanged ? kExchanged : kNotExchanged;
}

std::optional<int> ByLocalAgent(const Exchange& exchange) {
  if (!ExchangeThroughLocalAgent(exchange.client)) return std::nullopt;
  return kExchanged;
}

std::optional<int> ByQueryExchange(const Exchange& exchange) {
  if (!ExchangeThroughServiceRings(exchange.client, exchange.options)) return std::nullopt;
  return kExchanged;
}

// A client that has a query-exchange area does not fall back on pipes.
std::optional<int> ByFallbackPipe(const Exchange& exchange) {
  const ZarnLibTransactOptions* const options = exchange.options;
  if (!options || exchange.client.Route().area) return std::nullopt;
  if (!options->pipe_name.empty()) {
    ExchangeThroughCallersPipe(exchange.client, options->pipe_name);
  } else if (options->may_use_service_pipe) {
    ExchangeThroughServicePipe(exchange.client);
  } else {
    return std::nullopt;
  }
  return kExchanged;
}

// In the order in which they are tried.
constexpr Road* kRoads[] = {
    ByProxy, ByPreferredPipe, ByHost, ByLocalAgent, ByQueryExchange, ByFallbackPipe,
};

}  // namespace

int ZarnLibClient::Transact(ZarnLibRequestResult* result, const ZarnLibTransactOptions* options,
                            QueryExchangeArea* area) {
  if (area) route_.area = area;
  notes_.timed_out = false;
  notes_.no_connection = false;

  const Exchange exchange{*this, result, options, area};
  for (Road* const road : kRoads) {
    if (const std::optional<int> outcome = road(exchange)) return *outcome;
  }
  if (result) result->status = ZarnLibRequestResult::kNoTransport;
  return kNotExchanged;
}

}  // namespace quorvanta
