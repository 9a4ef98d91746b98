// A request on its way to the agent and back.
#include "protocol/transport/local_agent/agent_queue.h"

#include "protocol/diagnostics/flow_error.h"
#include "protocol/packet/packet_validity.h"
#include "protocol/transport/local_agent/claimed_slot.h"
#include "protocol/transport/local_agent/request_rows.h"
#include "protocol/transport/routing_key.h"

namespace quorvanta {
namespace {

constexpr uint32_t kWakeFlow = 1711220830;
constexpr std::string_view kImageBucket = "qzx.imagegen.webfetch";
constexpr int kPollsPerAgentCheck = 20;

constexpr RoutingKeyRule kBucketRules[] = {
    {"BUCK", 3},   {"CHPQ", 110},
    {"DATG", 10},  {"DATI", 8},
    {"DATP", 10},  {"DATR", 21},
    {"DMET", 10},  {"PINB", 19},
    {"PIND", 19},  {"SQL1", 19},
    {"SQL2", 101}, {"SQL3", 19},
    {"SQL3", 81},  {"SQL4", 19},
    {"SQL4", 81},  {.verb = "TUBT", .number_fields = {111, 110}, .separator = '/'},
};

constinit std::atomic<ZarnLocalAgentQueue*> published_queue = nullptr;

std::string BucketOf(ByteSpan packet) {
  constexpr size_t kLongestBucket = 95;
  constexpr size_t kLongestQueryBucket = 299;
  return RoutingKeyOf(packet, kBucketRules,
                      VerbOf(packet) == "SQL1" ? kLongestQueryBucket : kLongestBucket);
}

AgentOutcome ReadReply(const RequestRows& rows, LocalAgentRequest& request) {
  return rows.ReadReply(request.reply) ? AgentOutcome::Answered : AgentOutcome::NoAnswer;
}

}  // namespace

ZarnLocalAgentQueue* ZarnLocalAgentQueue::OfThisProcess() { return published_queue; }

void ZarnLocalAgentQueue::Publish(ZarnLocalAgentQueue* queue) { published_queue = queue; }

const LocalAgent* ZarnLocalAgentQueue::GetAgent() const {
  return links_.area.flags & LocalAgentArea::kAgentPresent ? &links_.agent : nullptr;
}

AgentOutcome ZarnLocalAgentQueue::Submit(const LocalAgent& agent, LocalAgentRequest& request) {
  request.reply.Reset();
  if (!GetAgent() || !IsWellFormedPacket(request.packet)) return AgentOutcome::NotTaken;
  request.id = ++links_.area.request_counter;
  if (request.bucket.empty()) request.bucket = BucketOf(request.packet);

  const BypassVerdict verdict = CheckBypass(request);
  if (verdict != BypassVerdict::UseAgent && verdict != BypassVerdict::UseAgentForWebFetch) {
    ++links_.area.bypassed_count;
    CountOutcome(request, AgentOutcome::NotTaken);
    return static_cast<AgentOutcome>(verdict);
  }

  const AgentOutcome outcome = Deliver(agent, request, verdict);
  CountOutcome(request, outcome);
  QueueForPurge(request.id, outcome);
  return outcome;
}

AgentOutcome ZarnLocalAgentQueue::Deliver(const LocalAgent& agent, LocalAgentRequest& request,
                                          BypassVerdict verdict) {
  if (ClaimedSlot slot(links_.area, request); slot) {
    slot.Offer(request, agent, verdict);
    ++links_.area.slot_count;
    Wake(request);
    return Await(slot, request);
  }

  const RequestRows rows(links_.database, request.id);
  if (!rows.Write(request, agent)) return AgentOutcome::NotTaken;
  ++links_.area.database_count;
  Wake(request);
  return Await(rows, request);
}

void ZarnLocalAgentQueue::Wake(const LocalAgentRequest& request) const {
  const HANDLE event = request.bucket == kImageBucket ? links_.image_wake_event : links_.wake_event;
  if (!PulseEvent(event)) RSFlow_ErrorGle(kWakeFlow);
}

AgentOutcome ZarnLocalAgentQueue::Await(const ClaimedSlot& slot, LocalAgentRequest& request) const {
  const TickTime end = TickClock::now() + limits_.slot_wait;
  while (!slot.IsAnswered()) {
    if (request.IsCancelled()) return AgentOutcome::Cancelled;
    if (TickClock::now() >= end) return AgentOutcome::NoAnswer;
    // The event is that of all clients, and may stay set for another one.
    const DWORD woken = WaitForSingleObject(links_.reply_event, ToTimeout(limits_.slot_step));
    if (woken != WAIT_TIMEOUT && !slot.IsAnswered()) SleepFor(Milliseconds(1));
  }

  const ClaimedSlot::Reply reply = slot.TakeReply(request.reply);
  if (reply == ClaimedSlot::Reply::InDatabase) {
    return ReadReply(RequestRows(links_.database, request.id), request);
  }
  return reply == ClaimedSlot::Reply::Taken ? AgentOutcome::Answered : AgentOutcome::NoAnswer;
}

AgentOutcome ZarnLocalAgentQueue::Await(const RequestRows& rows, LocalAgentRequest& request) const {
  const TickTime start = TickClock::now();
  for (int poll = 1; poll <= limits_.database_polls; ++poll) {
    if (rows.IsFinished()) return ReadReply(rows, request);
    if (request.IsCancelled()) {
      rows.Withdraw();
      return AgentOutcome::Cancelled;
    }
    const Milliseconds timeout(links_.area.pick_up_timeout_ms);
    const bool overdue = timeout > Milliseconds::zero() && TickClock::now() - start > timeout;
    if (overdue && rows.WithdrawIfUnlocked()) return AgentOutcome::NotTaken;
    if (poll % kPollsPerAgentCheck == 0) rows.ReleaseIfAgentDead();
    SleepFor(limits_.database_step);
  }
  rows.Withdraw();
  return AgentOutcome::NoAnswer;
}

}  // namespace quorvanta
