#include "protocol/transport/local_agent/claimed_slot.h"

#include <algorithm>

#include "foundation/sync/rs_lock_system2.h"
#include "foundation/text/fixed_buffer.h"

namespace quorvanta {
namespace {

// Packets of this size together leave no room for the text, and go to the database.
constexpr size_t kTooLargeForSlot = 23'800;

// Copies as much as fits to the front of `room`, takes that off it, and tells how much it was.
uint32_t Put(ByteSpan bytes, std::span<uint8_t>& room) {
  const size_t count = std::min(bytes.size(), room.size());
  std::copy_n(bytes.begin(), count, room.begin());
  room = room.subspan(count);
  return static_cast<uint32_t>(count);
}

}  // namespace

ClaimedSlot::ClaimedSlot(LocalAgentArea& area, const LocalAgentRequest& request) : area_(area) {
  if (request.packet.size() + request.context.size() >= kTooLargeForSlot) return;
  if (area.paused || area.ready_mask == UINT64_MAX) return;
  for (size_t index = 0; index < area.slots.size() && !index_; ++index) {
    int64_t free = 0;
    if (area.slots[index].request_id.compare_exchange_strong(free, request.id)) index_ = index;
  }
}

ClaimedSlot::~ClaimedSlot() {
  if (!index_) return;
  const RSLockSystem2 lock(&Slot().lock_word, RSLockSystem2::Take::OrRecover);
  area_.ready_mask &= ~ReadyBit();
  Slot().state = LocalAgentSlot::State::Free;
  Slot().request_id = 0;
}

void ClaimedSlot::Offer(const LocalAgentRequest& request, const LocalAgent& agent,
                        BypassVerdict verdict) {
  LocalAgentSlot& slot = Slot();
  slot.bypass_outcome = static_cast<int32_t>(verdict);
  slot.agent_id = agent.id;
  slot.parent_request_id = request.parent_id;
  slot.endpoint_id = request.endpoint_id;
  slot.tick = GetTickCount();
  slot.flow_points = request.flow_points;
  std::ranges::copy(request.Verb(), slot.verb.begin());
  CopyToBuffer(request.bucket, slot.bucket);

  std::span<uint8_t> room = slot.bytes;
  slot.request_length = Put(request.packet, room);
  slot.context_length = Put(request.context, room);
  slot.text_length = Put(AsBytes(request.text), room);
  slot.reply_length = 0;
  slot.extended_length = 0;

  slot.state = LocalAgentSlot::State::Ready;
  area_.ready_mask |= ReadyBit();
}

ClaimedSlot::Reply ClaimedSlot::TakeReply(ZarnLibClient& reply) const {
  const LocalAgentSlot& slot = Slot();
  const int32_t length = slot.reply_length;
  if (length == LocalAgentSlot::kReplyInDatabase) return Reply::InDatabase;

  ByteReader bytes(slot.bytes);
  const std::optional<ByteSpan> answer = bytes.Take(static_cast<uint32_t>(length));
  const std::optional<ByteSpan> extended = bytes.Take(slot.extended_length);
  if (!answer || !extended) return Reply::Damaged;
  reply.AttachTxBuffer(*extended, Attach::Copy);
  reply.AttachRxBuffer(*answer, Attach::Copy);
  return Reply::Taken;
}

}  // namespace quorvanta
