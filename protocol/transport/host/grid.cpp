#include "protocol/transport/host/grid.h"

#include <algorithm>

#include "foundation/system/scope_exit.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

constexpr uint32_t kFreeSlot = 0;

// The fields of a "QRYR" packet.
constexpr FieldId kQueryNumberField = 1;
constexpr FieldId kPeerIdField = 2;
constexpr FieldId kRequestField = 3;

uint32_t NextQueryNumber() {
  static constinit std::atomic<uint32_t> last = 0;
  const uint32_t number = ++last;
  return number == kFreeSlot ? ++last : number;
}

bool BecomesReady(const GridPeer& peer) {
  constexpr int kPauses = 21;
  constexpr Milliseconds kPause{5};
  for (int pause = 0; pause < kPauses && !peer.ready; ++pause) SleepFor(kPause);
  return peer.ready;
}

GridReplySlot* SlotNumbered(ZarnLibGrid& grid, uint32_t query_number) {
  const auto slot = std::ranges::find(grid.slots, query_number, &GridReplySlot::query_number);
  return slot == grid.slots.end() ? nullptr : &*slot;
}

GridReplySlot* ClaimPatiently(ZarnLibGrid& grid, uint32_t query_number) {
  constexpr Milliseconds kPause{1};
  const TickTime deadline = TickClock::now() + grid.longest_wait_for_slot;
  for (;; SleepFor(kPause)) {
    GridReplySlot* const slot = ZarnLibGrid_ClaimReplySlot(grid, query_number);
    if (slot || TickClock::now() >= deadline) return slot;
  }
}

bool AskPeer(const GridPeer& peer, uint32_t query_number, ByteSpan request) {
  ZarnLibClient query;
  query.BeginPacket("QRYR");
  query.AddLong(kQueryNumberField, static_cast<int32_t>(query_number));
  query.AddLong(kPeerIdField, static_cast<int32_t>(peer.id));
  query.AddField(kRequestField, FieldType::Text, request);
  return ZarnLibGrid_SendToPeer(peer, query.GetTxBuffer());
}

// The event may still be set from the slot's last query, so only the flag counts.
uint64_t AwaitReply(ZarnLibGrid& grid, const GridReplySlot& slot, Milliseconds timeout) {
  const TickTime deadline = TickClock::now() + timeout;
  for (;;) {
    if (const SharedLock reading(grid.slots_lock); slot.replied) return slot.value;
    const Milliseconds left = deadline - TickClock::now();
    if (left <= Milliseconds::zero()) return 0;
    // Alertable, for a receiver that works with completion routines on this thread.
    WaitForSingleObjectEx(slot.event.Get(), ToTimeout(left), TRUE);
  }
}

}  // namespace

bool ZarnLibGrid_SendToPeer(const GridPeer& peer, ByteSpan datagram) {
  if (!BecomesReady(peer)) return false;
  const int sent =
      sendto(peer.socket.Get(), AsText(datagram).data(), static_cast<int>(datagram.size()), 0,
             reinterpret_cast<const sockaddr*>(&peer.address), sizeof peer.address);
  return sent == std::ssize(datagram);
}

int ZarnLibGrid_SendToAll(const ZarnLibGrid& grid, ByteSpan datagram) {
  if (datagram.size() > kLargestGridRequest) return 0;
  int reached = 0;
  for (const GridPeer& peer : grid.peers) reached += ZarnLibGrid_SendToPeer(peer, datagram);
  return reached;
}

uint64_t ZarnLibGrid_Query(ZarnLibGrid& grid, ByteSpan request, Milliseconds timeout) {
  if (request.size() > kLargestGridRequest) return 0;
  const uint32_t query_number = NextQueryNumber();
  GridReplySlot* const slot = ClaimPatiently(grid, query_number);
  if (!slot) return 0;
  const ScopeExit free_slot([&] { ZarnLibGrid_FreeReplySlot(grid, *slot); });

  bool asked = false;
  for (const GridPeer& peer : grid.peers) asked |= AskPeer(peer, query_number, request);
  return asked ? AwaitReply(grid, *slot, timeout) : 0;
}

GridReplySlot* ZarnLibGrid_ClaimReplySlot(ZarnLibGrid& grid, uint32_t query_number) {
  const ExclusiveLock changing(grid.slots_lock);
  GridReplySlot* const slot = SlotNumbered(grid, kFreeSlot);
  if (!slot) return nullptr;
  if (!slot->event) slot->event.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!slot->event) return nullptr;
  slot->query_number = query_number;
  slot->replied = false;
  return slot;
}

void ZarnLibGrid_FreeReplySlot(ZarnLibGrid& grid, GridReplySlot& slot) {
  const ExclusiveLock changing(grid.slots_lock);
  slot.query_number = kFreeSlot;
  slot.value = 0;
}

bool ZarnLibGrid_DeliverReply(ZarnLibGrid& grid, uint32_t query_number, uint64_t value) {
  if (query_number == kFreeSlot) return false;
  const ExclusiveLock changing(grid.slots_lock);
  GridReplySlot* const slot = SlotNumbered(grid, query_number);
  if (!slot || slot->replied) return false;
  slot->value = value;
  slot->replied = true;
  SetEvent(slot->event.Get());
  return true;
}

}  // namespace quorvanta
