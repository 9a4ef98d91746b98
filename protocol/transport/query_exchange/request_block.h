// The query exchange: a road that the add-in never takes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/system/win32.h"
#include "protocol/packet/wire_format.h"
#include "protocol/transport/query_exchange/area.h"

namespace quorvanta {

struct QueryExchangeRequestId {
  uint32_t number;
  QueryExchangeIdentity identity;
  uint64_t block_address;
};
static_assert(sizeof(QueryExchangeRequestId) == sizeof(Fixed32));

// The private block of a request. The service's component finds it by the address in the request's
// id, and may leave a reply in it instead of sending one through the ring.
struct QueryExchangeBlock {
  static constexpr size_t kReplyAreaOffset = 8260;
  static constexpr uint32_t kWorkAreaOffset = 7360;

  struct Head {
    QueryExchangeRequestId id;
    std::array<char, kVerbSize> verb;
    std::array<char, 128> key;
    uint32_t key_check;
    Fixed32 routing;
    uint32_t flags;
    uint32_t request_value;
    SYSTEMTIME sent;  // Local time.
    uint32_t endpoint_id;

    uint32_t payload_offset;  // From the start of the block.
    uint32_t payload_length;
    uint32_t reply_is_empty;
    uint32_t work_area_offset;  // From there up to the reply area, the block is the component's.
  };

  Head head;
  std::array<uint8_t, kReplyAreaOffset - sizeof(Head)> spare;
  uint32_t reply_length;
  std::array<uint8_t, 29'000> reply_fields;
};
static_assert(offsetof(QueryExchangeBlock, reply_length) == QueryExchangeBlock::kReplyAreaOffset);
static_assert(sizeof(QueryExchangeBlock) == 37'264);

}  // namespace quorvanta
