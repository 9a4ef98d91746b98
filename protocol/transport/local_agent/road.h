// The local agent: a road that the add-in never takes.
// The road through the queue of a local agent.
#pragma once

#include <cstdint>

namespace quorvanta {

class ZarnLibClient;

// The markers that this road leaves in a client.
inline constexpr uint32_t kOfferedToAgent = 100;
inline constexpr uint32_t kTakenByAgent = 101;
inline constexpr uint32_t kLeftByAgent = 102;

// False when there is no agent or it leaves the request to another road. Otherwise the client holds
// the reply, or none.
bool ExchangeThroughLocalAgent(ZarnLibClient& client);

}  // namespace quorvanta
