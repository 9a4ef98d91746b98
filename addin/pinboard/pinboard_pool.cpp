#include "addin/pinboard/pinboard_pool.h"

#include <algorithm>

#include "addin/config/addin_context.h"
#include "addin/pinboard/auto_cache.h"
#include "addin/pinboard/pinboard_exchange.h"
#include "foundation/sync/growing_map.h"
#include "foundation/sync/thread.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/system/immortal.h"
#include "foundation/system/random.h"

namespace quorvanta {
namespace {

constexpr int kFewWorkers = 4;
constexpr int kMoreWorkers = 12;
constexpr int kMostWorkers = kConnectionSlots;
constexpr size_t kLongShard = 200;
constexpr size_t kVeryLongShard = 2000;

int WorkersWantedFor(size_t shard_length) {
  if (shard_length > kVeryLongShard) return kMostWorkers;
  return shard_length > kLongShard ? kMoreWorkers : kFewWorkers;
}

// A server's answer is a number, a text, a truth value or an error, none of them an array.
ResultBlock CopyOfAnswer(const XLOPER12& answer) {
  if (TypeOf(answer) != xltypeStr) return MakeResult(answer);
  const wchar_t* const counted = answer.val.str;
  return TextResult(std::wstring_view(counted + 1, static_cast<size_t>(counted[0])));
}

}  // namespace

void PinboardPool_Submit(const ServerProfile& profile, PinboardRequest request) {
  static Immortal<GrowingMap<const ServerProfile*, PinboardPool>> pools;
  pools->FindOrAdd(&profile, profile).Submit(std::move(request));
}

void PinboardPool_WorkerThreadProc(PinboardPool& pool, Milliseconds idle_limit) {
  const int home_shard = RSRandomInRange(0, 0, PinboardPool::kShardCount - 1);
  do {
    // An exception costs one request its answer, but not the pool a worker.
    RunGuarded([&] { pool.ServeQueues(home_shard); });
  } while (pool.WaitForRequestsOrLeave(idle_limit));
}

void PinboardPool::Submit(PinboardRequest request) {
  if (Pinboard_AnswerShortCircuit(result_cache_, request)) return;
  const AutoCacheOutcome outcome = TheAddinContext().auto_cache != 0
                                       ? Pinboard_AnswerAutoCache(profile_, request)
                                       : AutoCacheOutcome{AutoCacheOutcome::AskTheServer};
  if (outcome.kind == AutoCacheOutcome::Answered) return;

  auto active = std::make_unique<ActivePinboard>(std::move(request), profile_);
  switch (outcome.kind) {
    case AutoCacheOutcome::Wait:
      QueueForTable(std::move(active));
      break;
    case AutoCacheOutcome::AwaitTable:
      AwaitTable(*outcome.table, std::move(active));
      break;
    default:
      QueueForNetwork(std::move(active));
  }
}

void PinboardPool::QueueForTable(std::unique_ptr<ActivePinboard> active) {
  priority_queue_.Push(std::move(active));
  CallWorker(kFewWorkers);
}

// The table keeps the request until its load has ended, and no thread waits meanwhile.
void PinboardPool::AwaitTable(ProductTable& table, std::unique_ptr<ActivePinboard> active) {
  if (!table.Await(active, resume_)) QueueForTable(std::move(active));
}

// On the loader's thread, so that the answers do not wait for workers that the server keeps busy.
// A load that failed leaves its requests to the server.
void PinboardPool::ResumeAfterLoad(ProductTable::Waiters waiters) {
  for (std::unique_ptr<ActivePinboard>& active : waiters) {
    PinboardRequest& request = active->Request();
    if (request.call.IsStale()) {
      active->Note(RequestEvent::Dropped);
    } else if (Pinboard_AnswerAutoCache(profile_, request).kind != AutoCacheOutcome::Answered) {
      QueueForNetwork(std::move(active));
    }
  }
}

void PinboardPool::QueueForNetwork(std::unique_ptr<ActivePinboard> active) {
  active->Note(RequestEvent::QueuedOnShard);
  RequestQueue& shard = shards_[TickClock::now().time_since_epoch().count() % kShardCount];
  CallWorker(WorkersWantedFor(shard.Push(std::move(active))));
}

// Comes after the request has been queued. A worker leaves under the same lock and only when the
// queues are empty, so it either sees the request or is no longer counted here.
void PinboardPool::CallWorker(int workers_wanted) {
  const ExclusiveLock counting(workers_lock_);
  request_queued_.WakeOne();
  if (workers_ >= workers_wanted) return;

  const Milliseconds idle_limit = workers_ == 0 ? idle_limits_.first : idle_limits_.others;
  if (StartThread([this, idle_limit] { PinboardPool_WorkerThreadProc(*this, idle_limit); })) {
    ++workers_;
  } else if (workers_ == 0) {
    AbandonRequests();
  }
}

// Excel would wait for ever for requests that no thread serves. Each answers #NULL! as it goes.
void PinboardPool::AbandonRequests() {
  while (TakeFromShards(0) || priority_queue_.Pop()) {
  }
}

// The shards come first, which gives the tables of the priority queue time to arrive.
void PinboardPool::ServeQueues(int home_shard) {
  while (std::unique_ptr<ActivePinboard> active = TakeFromShards(home_shard)) {
    Process(std::move(active));
  }
  ServePriorityQueue();
}

std::unique_ptr<ActivePinboard> PinboardPool::TakeFromShards(int home_shard) {
  std::unique_ptr<ActivePinboard> active = shards_[home_shard].Pop();
  for (int shard = 0; !active && shard < kShardCount; ++shard) {
    if (shard != home_shard) active = shards_[shard].Pop();
  }
  return active;
}

// Goes on while the tables have the answers, since those cost next to nothing.
void PinboardPool::ServePriorityQueue() {
  while (std::unique_ptr<ActivePinboard> active = priority_queue_.Pop()) {
    PinboardRequest& request = active->Request();
    if (request.call.IsStale()) {
      Process(std::move(active));
      return;
    }
    const AutoCacheOutcome outcome = Pinboard_AnswerAutoCache(profile_, request);
    if (outcome.kind == AutoCacheOutcome::AwaitTable) {
      AwaitTable(*outcome.table, std::move(active));
    } else if (outcome.kind != AutoCacheOutcome::Answered) {
      Process(std::move(active));
      return;
    }
  }
}

// A request that waited in a queue may find its question answered meanwhile, or being asked.
void PinboardPool::Process(std::unique_ptr<ActivePinboard> active) {
  active->Note(RequestEvent::TakenByWorker);
  if (active->Request().call.IsStale()) {
    active->Note(RequestEvent::Dropped);
    return;
  }
  if (Pinboard_AnswerShortCircuit(result_cache_, active->Request())) return;
  Ask(std::move(active));
}

// The requests that wait for the answer are given it as well, or the cache's, which is the same
// unless the question was answered before; a failure too is theirs. Should the asking throw, they
// go back to the queues.
void PinboardPool::Ask(std::unique_ptr<ActivePinboard> active) {
  const std::string question(PinboardRequest_Key(active->Request()));
  {
    const ExclusiveLock asking(asking_lock_);
    const auto [entry, is_new] = asking_.try_emplace(question);
    if (!is_new) {
      entry->second.push_back(std::move(active));
      return;
    }
  }

  ResultBlock answer;
  try {
    active->Note(RequestEvent::SentToNetwork);
    answer = Pinboard_ExecuteHttp(profile_, result_cache_, *active);
  } catch (...) {
    for (std::unique_ptr<ActivePinboard>& waiting : TakeWaiters(question)) {
      QueueForNetwork(std::move(waiting));
    }
    throw;
  }

  const bool failed = TypeOf(*answer) == xltypeErr;
  for (const std::unique_ptr<ActivePinboard>& waiting : TakeWaiters(question)) {
    PinboardRequest& request = waiting->Request();
    if (request.call.IsStale()) {
      waiting->Note(RequestEvent::Dropped);
    } else if (!Pinboard_AnswerShortCircuit(result_cache_, request)) {
      ++(failed ? request.stats.error : request.stats.network);
      PinboardRequest_Deliver(request, CopyOfAnswer(*answer));
    }
  }
  PinboardRequest_Deliver(active->Request(), std::move(answer));
}

std::vector<std::unique_ptr<ActivePinboard>> PinboardPool::TakeWaiters(
    const std::string& question) {
  const ExclusiveLock asking(asking_lock_);
  const auto entry = asking_.find(question);
  std::vector<std::unique_ptr<ActivePinboard>> waiting = std::move(entry->second);
  asking_.erase(entry);
  return waiting;
}

// False, with this worker no longer counted, when nothing came in time.
bool PinboardPool::WaitForRequestsOrLeave(Milliseconds idle_limit) {
  const ExclusiveLock counting(workers_lock_);
  if (request_queued_.WaitFor(counting, idle_limit, [this] { return HasRequests(); })) return true;
  --workers_;
  return false;
}

bool PinboardPool::HasRequests() const {
  return !priority_queue_.IsEmpty() || !std::ranges::all_of(shards_, &RequestQueue::IsEmpty);
}

}  // namespace quorvanta
