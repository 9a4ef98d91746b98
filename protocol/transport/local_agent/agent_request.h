// The local agent: a road that the add-in never takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/system/clock.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {

// What the queue makes of a request. A bypass rule may give other codes below 20.
enum class AgentOutcome : int32_t {
  Cancelled = -2,
  NoAnswer = -1,
  NotTaken = 0,  // Nothing has been done about it, so it may go by another road.
  Answered = 1,
};

// What the bypass rules make of it. Here too a rule may give its own code.
enum class BypassVerdict : int32_t {
  Bypass = 0,
  UseAgent = 1,
  UseAgentForWebFetch = 2,
};

// The agent that requests are addressed to.
struct LocalAgent {
  int64_t id = 0;
};

// One request to a local agent. The bytes and texts that it views must outlast the submission.
struct LocalAgentRequest {
  std::string_view Verb() const { return VerbOf(packet); }
  bool IsCancelled() const { return cancelled && cancelled(); }

  ByteSpan packet;
  ByteSpan context;       // A second packet, or none.
  std::string_view text;  // Travels only by slot, as far as it fits.
  std::string bucket;     // What it is about. Taken from the packet when it is empty.
  FlowMarkers flow_points;
  std::string_view client_name;
  uint32_t endpoint_id = 0;
  int64_t parent_id = 0;
  std::function<bool()> cancelled;

  int64_t id = 0;       // Given by the queue.
  ZarnLibClient reply;  // Its reply is the answer, its request the extended data, if any.
};

// How long a client waits for the agent.
struct LocalAgentLimits {
  Milliseconds slot_step{2000};
  Milliseconds slot_wait = std::chrono::minutes(30);
  Milliseconds database_step{100};
  int database_polls = 2'000'000;
};

}  // namespace quorvanta
