#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "addin/config/server_profile.h"
#include "addin/pinboard/pinboard_cache.h"
#include "addin/pinboard/product_table.h"
#include "addin/pinboard/request_queue.h"

namespace quorvanta {

// How long a worker waits for a request before it ends.
struct WorkerIdleLimits {
  Milliseconds first = std::chrono::seconds(800'000);  // For one that began as the only worker.
  Milliseconds others = std::chrono::seconds(100);
};

// Serves the pinboard requests of one server: from the caches if it can, else through queues and
// workers that start on demand and end when idle. Nobody joins those, so a pool is never destroyed.
class PinboardPool {
 public:
  explicit PinboardPool(const ServerProfile& profile, const WorkerIdleLimits& idle_limits = {})
      : profile_(profile), idle_limits_(idle_limits) {}

  // Must run inside the worksheet function, on any of Excel's threads.
  void Submit(PinboardRequest request);

 private:
  static constexpr int kShardCount = 4;

  // The side of those who submit.
  void QueueForTable(std::unique_ptr<ActivePinboard> active);
  void AwaitTable(ProductTable& table, std::unique_ptr<ActivePinboard> active);
  void ResumeAfterLoad(ProductTable::Waiters waiters);
  void QueueForNetwork(std::unique_ptr<ActivePinboard> active);
  void CallWorker(int workers_wanted);
  void AbandonRequests();

  // The side of the workers.
  friend void PinboardPool_WorkerThreadProc(PinboardPool& pool, Milliseconds idle_limit);
  void ServeQueues(int home_shard);
  std::unique_ptr<ActivePinboard> TakeFromShards(int home_shard);
  void ServePriorityQueue();
  void Process(std::unique_ptr<ActivePinboard> active);
  void Ask(std::unique_ptr<ActivePinboard> active);
  std::vector<std::unique_ptr<ActivePinboard>> TakeWaiters(const std::string& question);
  bool WaitForRequestsOrLeave(Milliseconds idle_limit);
  bool HasRequests() const;

  const ServerProfile& profile_;
  const WorkerIdleLimits idle_limits_;
  PinboardCache result_cache_;

  // The questions that are being asked, each of the server once, with the requests that wait for
  // its answer.
  SlimLock asking_lock_;
  std::unordered_map<std::string, std::vector<std::unique_ptr<ActivePinboard>>> asking_;

  std::array<RequestQueue, kShardCount> shards_;
  RequestQueue priority_queue_;  // Requests whose product table was being loaded.
  const ProductTable::Resume resume_ = [this](ProductTable::Waiters waiters) {
    ResumeAfterLoad(std::move(waiters));
  };

  SlimLock workers_lock_;  // Taken before the lock of a queue.
  int workers_ = 0;
  Condition request_queued_;
};

// Submits the request to the profile's pool, which is made on first use.
void PinboardPool_Submit(const ServerProfile& profile, PinboardRequest request);

}  // namespace quorvanta
