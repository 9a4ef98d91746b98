// The local agent: a road that the add-in never takes.
#pragma once

#include <cstddef>
#include <optional>

#include "protocol/transport/local_agent/agent_area.h"
#include "protocol/transport/local_agent/agent_request.h"

namespace quorvanta {

// Holds a request slot for a scope. Belongs to one thread.
class [[nodiscard]] ClaimedSlot {
 public:
  enum class Reply { Taken, InDatabase, Damaged };

  // Claims one if the request is small enough and the area has one to give; it then tests true.
  ClaimedSlot(LocalAgentArea& area, const LocalAgentRequest& request);
  ClaimedSlot(const ClaimedSlot&) = delete;
  ClaimedSlot& operator=(const ClaimedSlot&) = delete;
  ~ClaimedSlot();

  explicit operator bool() const { return index_.has_value(); }

  // Fills the slot and shows it to the agent.
  void Offer(const LocalAgentRequest& request, const LocalAgent& agent, BypassVerdict verdict);

  bool IsAnswered() const { return Slot().state == LocalAgentSlot::State::Answered; }
  Reply TakeReply(ZarnLibClient& reply) const;

 private:
  LocalAgentSlot& Slot() const { return area_.slots[*index_]; }
  uint64_t ReadyBit() const { return uint64_t{1} << *index_; }

  LocalAgentArea& area_;
  std::optional<size_t> index_;
};

}  // namespace quorvanta
