// The query exchange: a road that the add-in never takes.
// The three rings in the memory that the query-exchange service shares with its clients.
#pragma once

#include <cstdint>
#include <optional>

#include "protocol/transport/query_exchange/area.h"
#include "protocol/transport/query_exchange/ring_view.h"

namespace quorvanta {

// What that memory begins with.
struct RingDirectory {
  uint32_t request_ring_offset;
  uint32_t reply_ring_offset;
};

inline constexpr size_t kErrorRingOffset = 0x33D7C14;
inline constexpr uint32_t kErrorRingDataOffset = 64;

// Nothing while the area has no memory, or when the ring does not lie in it.
std::optional<RingView> RequestRingOf(const QueryExchangeArea& area);
std::optional<RingView> ReplyRingOf(const QueryExchangeArea& area);
std::optional<RingView> ErrorRingOf(const QueryExchangeArea& area);

}  // namespace quorvanta
