// The local agent: a road that the add-in never takes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "protocol/sqlite/db_connection.h"
#include "protocol/transport/local_agent/agent_area.h"
#include "protocol/transport/local_agent/agent_request.h"

namespace quorvanta {

class ClaimedSlot;
class RequestRows;

// What the agent's component has opened for the queue, and keeps open for as long as that lives.
struct LocalAgentLinks {
  LocalAgentArea& area;
  SqliteServices_DbConnection& database;  // With the queue's four tables in it.
  LocalAgent agent;
  HANDLE wake_event = nullptr;
  HANDLE image_wake_event = nullptr;  // For the one bucket that has a worker of its own.
  HANDLE reply_event = nullptr;
};

// Hands requests to an agent process on this machine and waits for its answers. Small ones go
// through slots in shared memory, the others through a database. Any thread may call.
class ZarnLocalAgentQueue {
 public:
  // What LoadBypassRules is to do. It goes from the last of these to the first.
  static constexpr uint32_t kReloadRules = 1;
  static constexpr uint32_t kRunBypassFile = 2;
  static constexpr uint32_t kInsertDefaultRules = 4;

  explicit ZarnLocalAgentQueue(const LocalAgentLinks& links, const LocalAgentLimits& limits = {})
      : links_(links), limits_(limits) {}

  // The queue that Transact offers requests to; null until the agent's component has published one.
  // That one must outlive every exchange.
  static ZarnLocalAgentQueue* OfThisProcess();
  static void Publish(ZarnLocalAgentQueue* queue);

  // Null while no agent is present. One agent serves all endpoints.
  const LocalAgent* GetAgent() const;

  AgentOutcome Submit(const LocalAgent& agent, LocalAgentRequest& request);

  BypassVerdict CheckBypass(const LocalAgentRequest& request);
  void LoadBypassRules(uint32_t what);

  void CountOutcome(const LocalAgentRequest& request, AgentOutcome outcome);

  // The rows of finished requests are deleted several at a time, when the database is not in use.
  void QueueForPurge(int64_t request_id, AgentOutcome outcome);
  void Purge();

 private:
  struct FinishedRequest {
    int64_t id;
    AgentOutcome outcome;
  };

  AgentOutcome Deliver(const LocalAgent& agent, LocalAgentRequest& request, BypassVerdict verdict);
  void Wake(const LocalAgentRequest& request) const;
  AgentOutcome Await(const ClaimedSlot& slot, LocalAgentRequest& request) const;
  AgentOutcome Await(const RequestRows& rows, LocalAgentRequest& request) const;

  bool RulesAreCurrent() const;
  void ReloadRules();
  void RunBypassFile();

  std::vector<FinishedRequest> TakeFinished();

  const LocalAgentLinks links_;
  const LocalAgentLimits limits_;

  // Taken after the database's lock, like the next.
  mutable SlimLock rules_lock_;
  ZarnLibClient rules_;  // An "ARAY" of "BYPS" records.
  std::optional<uint32_t> rules_generation_;

  SlimLock finished_lock_;
  std::array<FinishedRequest, 64> finished_{};
  uint64_t finished_count_ = 0;
  uint64_t finished_at_last_purge_ = 0;

  uint32_t purges_ = 0;  // Under the database's lock.
};

}  // namespace quorvanta
