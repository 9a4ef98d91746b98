#include "protocol/transport/local_agent/road.h"

#include "protocol/transport/local_agent/agent_queue.h"

namespace quorvanta {

bool ExchangeThroughLocalAgent(ZarnLibClient& client) {
  ZarnLocalAgentQueue* const queue = ZarnLocalAgentQueue::OfThisProcess();
  const LocalAgent* const agent = queue ? queue->GetAgent() : nullptr;
  if (!agent) return false;

  ExchangeNotes& notes = client.Notes();
  notes.markers.Add(kOfferedToAgent);
  LocalAgentRequest request{.packet = client.GetTxBuffer(),
                            .flow_points = notes.markers,
                            .client_name = client.Route().application_name,
                            .endpoint_id = client.Route().endpoint_id};
  const bool taken = queue->Submit(*agent, request) != AgentOutcome::NotTaken;
  notes.markers.Add(taken ? kTakenByAgent : kLeftByAgent);
  if (!taken) return false;

  client.AttachRxBuffer(request.reply.GetRxBuffer(), Attach::Copy);
  notes.handed_over_reply.reset();
  if (request.reply.GetRxLength() > 0 || request.reply.GetTxLength() > 0) {
    notes.handed_over_reply = std::make_unique<ZarnLibClient>(std::move(request.reply));
  }
  return true;
}

}  // namespace quorvanta
