// The grid: a road that the add-in never takes.
// A grid: peers that are all asked at once, over UDP, and whose first answer counts. Its owner sets
// the peers up before the first request, and runs the receiver that hears their answers. From then
// on any thread may call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <list>

#include "foundation/containers/byte_reader.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/socket.h"

namespace quorvanta {

inline constexpr size_t kLargestGridRequest = 8000;

struct GridPeer {
  uint32_t id = 0;
  SocketHandle socket;
  sockaddr_in address{};
  std::atomic<bool> ready = false;  // Set last, once the socket and the address can be used.
};

// Where the answer to one query is left.
struct GridReplySlot {
  uint32_t query_number = 0;  // 0 while the slot is free.
  bool replied = false;
  uint64_t value = 0;
  KernelHandle event;  // Auto-reset. Made when the slot is first used, and kept.
};

struct ZarnLibGrid {
  static constexpr size_t kSlotCount = 30;

  std::list<GridPeer> peers;
  Milliseconds longest_wait_for_slot{2000};

  SlimLock slots_lock;
  std::array<GridReplySlot, kSlotCount> slots;
};

// A peer that is not ready is given a tenth of a second to become so. True when the datagram left.
bool ZarnLibGrid_SendToPeer(const GridPeer& peer, ByteSpan datagram);

// Tells how many peers it was sent to: none when it is too large.
int ZarnLibGrid_SendToAll(const ZarnLibGrid& grid, ByteSpan datagram);

// Sends every peer the request inside a "QRYR" packet. The first answer, or 0 when there is none.
uint64_t ZarnLibGrid_Query(ZarnLibGrid& grid, ByteSpan request, Milliseconds timeout);

// Null when all slots are taken.
GridReplySlot* ZarnLibGrid_ClaimReplySlot(ZarnLibGrid& grid, uint32_t query_number);
void ZarnLibGrid_FreeReplySlot(ZarnLibGrid& grid, GridReplySlot& slot);

// For the receiver. False when that query has its answer already, or has given up.
bool ZarnLibGrid_DeliverReply(ZarnLibGrid& grid, uint32_t query_number, uint64_t value);

}  // namespace quorvanta
