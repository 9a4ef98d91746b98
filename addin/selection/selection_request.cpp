#include "addin/selection/selection_request.h"

#include <utility>

#include "foundation/containers/free_list.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"

namespace quorvanta {
namespace {

constexpr size_t kPooledRequests = 16;

class RequestPool {
 public:
  std::unique_ptr<SelectionRequest> Take() {
    const ExclusiveLock hold(lock_);
    std::unique_ptr<SelectionRequest> request = spare_.Take();
    return request ? std::move(request) : std::make_unique<SelectionRequest>();
  }

  void Give(std::unique_ptr<SelectionRequest> request) {
    const ExclusiveLock hold(lock_);
    spare_.Give(std::move(request));
  }

 private:
  SlimLock lock_;
  FreeList<SelectionRequest, kPooledRequests> spare_;
};

RequestPool& ThePool() {
  static Immortal<RequestPool> pool;
  return *pool;
}

}  // namespace

void SelectionRequestPool_Release(SelectionRequest* request) noexcept {
  // A request cannot be assigned to, because its call cannot.
  std::destroy_at(request);
  ThePool().Give(std::unique_ptr<SelectionRequest>(std::construct_at(request)));
}

PooledRequest SelectionRequestPool_Acquire(AsyncCall call) {
  PooledRequest request(ThePool().Take().release());
  request->call.emplace(std::move(call)).Claim(request.get());
  return request;
}

}  // namespace quorvanta
