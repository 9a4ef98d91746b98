#include "addin/selection/selection_queue.h"

#include <utility>

namespace quorvanta {

bool SelectionQueue::Push(PooledRequest request) {
  const ExclusiveLock hold(lock_);
  news_.requests.push_back(std::move(request));
  news_came_.WakeOne();
  return !std::exchange(worker_runs_, true);
}

RequestList SelectionQueue::TakeBack() {
  const ExclusiveLock hold(lock_);
  worker_runs_ = false;
  return std::exchange(news_, {}).requests;
}

void SelectionQueue::AnnounceData() {
  const ExclusiveLock hold(lock_);
  news_.data_arrived = true;
  news_came_.WakeOne();
}

std::optional<SelectionQueue::News> SelectionQueue::WaitForNews(const RequestList& waiting) {
  const ExclusiveLock hold(lock_);
  const auto has_news = [this] { return news_.data_arrived || !news_.requests.empty(); };
  if (!news_came_.WaitFor(hold, patience_, has_news) && waiting.empty()) {
    worker_runs_ = false;
    return std::nullopt;
  }
  return std::exchange(news_, {});
}

}  // namespace quorvanta
