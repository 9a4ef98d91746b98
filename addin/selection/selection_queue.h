#pragma once

#include <list>
#include <optional>

#include "addin/selection/selection_request.h"
#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// Requests move from list to list without allocating, so a worker cannot fail between them.
using RequestList = std::list<PooledRequest>;

// Long enough for the calls of one calculation to find the worker running, and short enough that it
// does not keep a dropped table, or the handles of a cancelled calculation, for long.
inline constexpr Milliseconds kSelectionWorkerPatience{1000};

// Carries new requests, and word of new data, to the one worker of a query. It also knows whether
// that worker runs, under the same lock, so nothing is left behind by a worker that is just ending.
// Any thread may call it.
class SelectionQueue {
 public:
  // `patience`: how long the worker waits for news before it ends.
  explicit SelectionQueue(Milliseconds patience = kSelectionWorkerPatience) : patience_(patience) {}

  // True when no worker runs. The caller must then start one, or call TakeBack.
  [[nodiscard]] bool Push(PooledRequest request);

  // The requests that were to go to a worker which could not be started.
  RequestList TakeBack();

  // Has the worker look at its waiting requests again.
  void AnnounceData();

  struct News {
    RequestList requests;
    bool data_arrived = false;
  };

  // For the worker: sleeps until there is news or its patience is spent. Nothing when there was
  // none and the worker has no `waiting` requests; it then counts as ended.
  std::optional<News> WaitForNews(const RequestList& waiting);

 private:
  const Milliseconds patience_;
  SlimLock lock_;
  Condition news_came_;
  News news_;
  bool worker_runs_ = false;
};

}  // namespace quorvanta
