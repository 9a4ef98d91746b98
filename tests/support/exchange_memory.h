#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/system/shared_memory.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/service_rings.h"

namespace quorvanta::test {

// The shared memory and the events of a query-exchange service, as each of its two sides sees them,
// with what the service's side does. The first to use a name lays the rings out.
class ExchangeMemory {
 public:
  static constexpr uint32_t kRingSize = 4096;

  // A request that a worker has claimed.
  struct Claim {
    // The start of a record that answers it.
    ZarnLibClient Answer() const;

    ZarnLibClient envelope;
    uint32_t position = 0;
    uint32_t tag = 0;
    uint32_t retries = 0;
  };

  explicit ExchangeMemory(const std::wstring& name);

  RingView Requests() const { return RequestRingOf(area).value(); }
  RingView Replies() const { return ReplyRingOf(area).value(); }

  // The first request from `cursor` on that still waits for a worker.
  std::optional<Claim> ClaimNext(uint32_t& cursor) const;

  void Send(const ZarnLibClient& record, uint32_t tag) const;

  QueryExchangeArea area;

 private:
  const SharedMemory memory_;
  const KernelHandle wake_event_, reply_event_, reply_signal_event_;
};

// Adds to a record the fields that make it one piece of `whole`.
void AddPiece(ZarnLibClient& record, std::string_view whole, int number, size_t offset,
              size_t length);

}  // namespace quorvanta::test
