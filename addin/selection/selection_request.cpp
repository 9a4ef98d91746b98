#include "addin/selection/selection_request.h"

#include <utility>

#include "foundation/sync/shared_free_list.h"
#include "foundation/system/immortal.h"

namespace quorvanta {
namespace {

constexpr size_t kPooledRequests = 16;

using RequestPool = SharedFreeList<SelectionRequest, kPooledRequests>;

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
  std::unique_ptr<SelectionRequest> spare = ThePool().Take();
  PooledRequest request(spare ? spare.release() : new SelectionRequest);
  request->call.emplace(std::move(call)).Claim(request.get());
  return request;
}

}  // namespace quorvanta
