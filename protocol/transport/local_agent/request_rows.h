// The local agent: a road that the add-in never takes.
#pragma once

#include <cstdint>

#include "protocol/sqlite/db_connection.h"
#include "protocol/transport/local_agent/agent_request.h"

namespace quorvanta {

// The rows of one request in the queue database. Each operation takes the connection's lock.
class RequestRows {
 public:
  RequestRows(SqliteServices_DbConnection& database, int64_t request_id)
      : database_(database), id_(request_id) {}

  [[nodiscard]] bool Write(const LocalAgentRequest& request, const LocalAgent& agent) const;

  bool IsFinished() const;

  // False when the agent has left none.
  bool ReadReply(ZarnLibClient& reply) const;

  void Withdraw() const;

  // False, with nothing changed, when an agent has the request or is done with it.
  bool WithdrawIfUnlocked() const;

  // Lets another agent have the request when the process of the one that locked it has ended.
  void ReleaseIfAgentDead() const;

 private:
  SqliteServices_DbConnection& database_;
  const int64_t id_;
};

}  // namespace quorvanta
