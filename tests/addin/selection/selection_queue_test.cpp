/*
 * Pins down when a push asks for a new worker: Push gives true to the caller that has to start one
 * and false while one counts as running, and a worker's end in WaitForNews or a TakeBack makes the
 * next push give true again.
 */
#include "addin/selection/selection_queue.h"

#include <gtest/gtest.h>

namespace quorvanta::test {
namespace {

PooledRequest Request() { return PooledRequest(new SelectionRequest); }

// A worker that has no patience: it ends as soon as it finds nothing to do.
class ImpatientQueue : public testing::Test {
 protected:
  SelectionQueue queue_{Milliseconds::zero()};
};

TEST_F(ImpatientQueue, AWorkerThatHasEndedIsStartedAgain) {
  EXPECT_TRUE(queue_.Push(Request()));
  EXPECT_FALSE(queue_.Push(Request()));
  const std::optional<SelectionQueue::News> news = queue_.WaitForNews({});
  ASSERT_TRUE(news);
  EXPECT_EQ(news->requests.size(), 2u);

  EXPECT_FALSE(queue_.WaitForNews({}));
  EXPECT_TRUE(queue_.Push(Request()));
}

TEST_F(ImpatientQueue, AWorkerStaysWhileRequestsWaitForTheirData) {
  ASSERT_TRUE(queue_.Push(Request()));
  const RequestList waiting = std::move(queue_.WaitForNews({})->requests);

  // With nothing new and no patience the worker would end here, but a list that is not empty keeps
  // it counted as running.
  const std::optional<SelectionQueue::News> news = queue_.WaitForNews(waiting);
  ASSERT_TRUE(news);
  EXPECT_TRUE(news->requests.empty());
  EXPECT_FALSE(news->data_arrived);
  EXPECT_FALSE(queue_.Push(Request()));
}

TEST_F(ImpatientQueue, RequestsThatNoWorkerTookAreTakenBack) {
  ASSERT_TRUE(queue_.Push(Request()));
  EXPECT_EQ(queue_.TakeBack().size(), 1u);
  EXPECT_TRUE(queue_.Push(Request()));
}

}  // namespace
}  // namespace quorvanta::test
