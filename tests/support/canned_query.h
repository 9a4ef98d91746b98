#pragma once

#include <string>

#include "protocol/query/zarn_lib_recordset.h"
#include "protocol/transport/zarn_lib_proxy.h"

namespace quorvanta::test {

// A query that is answered with the given bytes, without a server.
struct CannedQuery {
  explicit CannedQuery(std::string reply, RecordsetMode mode = RecordsetMode::Sql)
      : rows(mode, "q", "Test", &proxy) {
    proxy.exchange = [this, reply](auto&, ZarnLibClient& client, auto...) {
      requests += AsText(client.GetTxBuffer());
      client.AdoptRxBuffer(reply);
      return 1;
    };
  }

  std::string requests;
  ZarnLibProxy proxy{.kind = ProxyKind::Function};
  ZarnLibRecordset rows;
};

}  // namespace quorvanta::test
