#include "protocol/transport/query_exchange/service_rings.h"

namespace quorvanta {
namespace {

std::span<uint8_t> MemoryOf(const QueryExchangeArea& area) {
  uint8_t* const base = area.mapping;
  return {base, base ? area.mapping_size : 0};
}

std::optional<RingView> ListedRing(const QueryExchangeArea& area, uint32_t RingDirectory::*offset) {
  const std::span<uint8_t> memory = MemoryOf(area);
  if (memory.size() < sizeof(RingDirectory)) return std::nullopt;
  return RingView::At(memory, reinterpret_cast<const RingDirectory*>(memory.data())->*offset);
}

}  // namespace

std::optional<RingView> RequestRingOf(const QueryExchangeArea& area) {
  return ListedRing(area, &RingDirectory::request_ring_offset);
}

std::optional<RingView> ReplyRingOf(const QueryExchangeArea& area) {
  return ListedRing(area, &RingDirectory::reply_ring_offset);
}

std::optional<RingView> ErrorRingOf(const QueryExchangeArea& area) {
  return RingView::At(MemoryOf(area), kErrorRingOffset, kErrorRingDataOffset);
}

}  // namespace quorvanta
