// What follows a request: the statistics, and the removal of its rows.
#include <algorithm>

#include "foundation/sync/rs_lock_system2.h"
#include "foundation/text/fixed_buffer.h"
#include "foundation/text/string_printf.h"
#include "foundation/time/rdate_time.h"
#include "protocol/sqlite/simple_sql.h"
#include "protocol/transport/local_agent/agent_queue.h"

namespace quorvanta {
namespace {

using SqliteServices::RunSimpleSql;

constexpr uint64_t kFinishedLeftUnpurged = 8;
constexpr uint32_t kPurgesPerSweep = 256;

// In the number form of a time, where it is at most half an hour.
constexpr double kOrphanAge = 0.003;

LocalAgentStatistic& StatisticFor(const LocalAgentRequest& request, LocalAgentArea& area) {
  LocalAgentStatistic fresh{};
  std::ranges::copy(request.Verb(), fresh.verb.begin());
  CopyToBuffer(request.client_name, fresh.client_name);
  for (LocalAgentStatistic& known : area.statistics) {
    if (known.verb == fresh.verb && known.client_name == fresh.client_name) return known;
  }
  return area.statistics[area.statistics_begun++ % area.statistics.size()] = fresh;
}

// A client that died leaves such rows, and so does an agent that answers too late.
void DeleteOrphanedPayloads(const SqliteServices_DbConnection& database) {
  for (const char* const table : {"zlcrequestpayload", "zlcreplypayload"}) {
    RunSimpleSql(database, StringPrintf("delete from %s where rve < %.6f and reqid not in"
                                        " (select reqid from zlcrequest)",
                                        table, RSGeneral_UtcNow() - kOrphanAge));
  }
}

}  // namespace

void ZarnLocalAgentQueue::CountOutcome(const LocalAgentRequest& request, AgentOutcome outcome) {
  const RSLockSystem2 lock(&links_.area.statistics_lock_word, RSLockSystem2::Take::OrRecover);
  LocalAgentStatistic& statistic = StatisticFor(request, links_.area);
  if (outcome == AgentOutcome::NotTaken) ++statistic.not_taken;
  if (outcome == AgentOutcome::Answered) ++statistic.answered;
  CopyToBuffer(request.bucket, statistic.last_request);
}

void ZarnLocalAgentQueue::QueueForPurge(int64_t request_id, AgentOutcome outcome) {
  {
    const ExclusiveLock changing(finished_lock_);
    finished_[finished_count_++ % finished_.size()] = {request_id, outcome};
    if (finished_count_ - finished_at_last_purge_ <= kFinishedLeftUnpurged) return;
  }
  Purge();
}

void ZarnLocalAgentQueue::Purge() {
  const ExclusiveLock lock(links_.database.lock, kTryOnly);
  if (!lock) return;

  std::string ids;
  for (const FinishedRequest& request : TakeFinished()) {
    ids += (ids.empty() ? "" : ",") + std::to_string(request.id);
  }
  if (ids.empty()) return;
  for (const char* const table : {"zlcrequest", "zlcrequestpayload", "zlcreplypayload"}) {
    RunSimpleSql(links_.database,
                 StringPrintf("delete from %s where reqid in (%s)", table, ids.c_str()));
  }
  if (++purges_ % kPurgesPerSweep == 0) DeleteOrphanedPayloads(links_.database);
}

std::vector<ZarnLocalAgentQueue::FinishedRequest> ZarnLocalAgentQueue::TakeFinished() {
  const ExclusiveLock changing(finished_lock_);
  const uint64_t count = std::min(finished_count_ - finished_at_last_purge_, finished_.size());
  finished_at_last_purge_ = finished_count_;
  std::vector<FinishedRequest> taken;
  for (uint64_t number = finished_count_ - count; number < finished_count_; ++number) {
    taken.push_back(finished_[number % finished_.size()]);
  }
  return taken;
}

}  // namespace quorvanta
