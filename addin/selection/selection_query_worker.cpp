// The thread that answers a query's requests once their data is there.
#include <functional>
#include <utility>

#include "addin/selection/selection_query.h"
#include "foundation/sync/thread.h"
#include "foundation/system/exception_barrier.h"

namespace quorvanta {
namespace {

bool AnswerIfReady(SelectionRequest& request, ResultBlock result) {
  if (!result) return false;
  request.call->Answer(std::move(result));
  return true;
}

}  // namespace

void SelectionQuery::QueueRequest(PooledRequest request) {
  // Made first, so that nothing can throw once the queue counts on a worker.
  std::function<void()> worker = [query = shared_from_this()] { query->ServeRequests(); };
  // Requests that are taken back end here, which answers them #NULL!.
  if (queue_.Push(std::move(request)) && !StartThread(std::move(worker))) queue_.TakeBack();
}

void SelectionQuery::ServeRequests() {
  const auto serve = [this](const PooledRequest& request) { return Serve(*request); };
  RequestList waiting;
  uint32_t generation = CalculationGeneration();

  while (std::optional<SelectionQueue::News> news = queue_.WaitForNews(waiting)) {
    const uint32_t last_generation = std::exchange(generation, CalculationGeneration());
    if (news->data_arrived || generation != last_generation) waiting.remove_if(serve);
    news->requests.remove_if(serve);
    waiting.splice(waiting.end(), news->requests);
  }
}

// False when the request has to wait. One whose calculation is over is done with, and so is one
// whose answer does not fit into memory.
bool SelectionQuery::Serve(SelectionRequest& request) const {
  if (request.call->IsStale()) return true;
  bool done = true;
  RunGuarded([&] {
    done = request.kind == RequestKind::Value ? AnswerExtract(request) : AnswerBulk(request);
  });
  return done;
}

bool SelectionQuery::AnswerExtract(SelectionRequest& request) const {
  return AnswerIfReady(request,
                       ValueAtIndexIfReady(*request.field, request.key_field, request.index));
}

bool SelectionQuery::AnswerBulk(SelectionRequest& request) const {
  return AnswerIfReady(request, BlockIfReady(request.rows, request.columns));
}

}  // namespace quorvanta
