#pragma once

#include <memory>

#include "foundation/containers/free_list.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/http_connection.h"

namespace quorvanta {

// The idle connections of a node, kept for its next pinboard exchanges. There is room for one from
// every worker, so nobody ever waits for a slot. Any thread may call it.
class ConnectionSlots {
 public:
  static constexpr int kCount = 32;

  // Null when none is idle.
  std::unique_ptr<HttpConnection> Take() {
    const ExclusiveLock taking(lock_);
    return idle_.Take();
  }

  void Give(std::unique_ptr<HttpConnection> connection) {
    const ExclusiveLock giving(lock_);
    idle_.Give(std::move(connection));
  }

 private:
  SlimLock lock_;
  FreeList<HttpConnection, kCount> idle_;
};

}  // namespace quorvanta
