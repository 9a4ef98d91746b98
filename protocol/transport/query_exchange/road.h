// The query exchange: a road that the add-in never takes.
// The road through the shared memory of the query-exchange service.
#pragma once

namespace quorvanta {

class ZarnLibClient;
struct ZarnLibTransactOptions;

// Goes by the client's area, or else by that of the process, which the client then keeps. False
// when the road is not open; otherwise the client holds the reply, or none. `options` may be null.
bool ExchangeThroughServiceRings(ZarnLibClient& client, const ZarnLibTransactOptions* options);

}  // namespace quorvanta
