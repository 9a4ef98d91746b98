#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/system/http_connection.h"

namespace quorvanta {

class ZarnLibClient;
struct QueryExchangeArea;
struct ZarnLibRequestResult;

enum class ProxyKind {
  None = 0,
  HttpPost = 2,  // The request is the body of a POST, the reply the body of its response.
  Function = 4,  // The record's own `exchange` function carries it.
};

// The way to a data server's proxy route. Whoever makes the record fills it once; from then on any
// number of threads may transact through it at the same time.
struct ZarnLibProxy {
  using Exchange = std::function<int(const ZarnLibProxy&, ZarnLibClient&, ZarnLibRequestResult*,
                                     QueryExchangeArea*)>;

  // Sends the client's request and leaves the reply in the client, whatever its status. Gives the
  // HTTP status, or 0 when no response arrived. `result` and `area` may be null.
  int Transact(ZarnLibClient& client, ZarnLibRequestResult* result, QueryExchangeArea* area) const;

  ProxyKind kind = ProxyKind::None;
  std::string host;   // Without scheme, port or path.
  uint16_t port = 0;  // 0 is the scheme's own port; 443 means TLS.
  bool https = false;
  std::vector<std::string> header_lines;  // Each with or without its line end.
  Exchange exchange;
  HttpTimeouts timeouts{};
};

}  // namespace quorvanta
