/*
 * Tests the queue that carries requests from waiting callers to the thread that runs them.
 * `CallAside` blocks in `Call` on a second thread while the test itself plays the runner through
 * `RunOldest`. The tests go through the ways a wait ends without a result: its time runs out, the
 * handler throws, or the queue closes.
 */
#include "webui/bridge/excel_call_queue.h"

#include <gtest/gtest.h>

#include <future>

#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

ExcelCallOutcome Echo(const std::string& request) { return {kHttpOk, request}; }

std::future<ExcelCallOutcome> CallAside(ExcelCallQueue& queue, std::string request) {
  return std::async(std::launch::async,
                    [&queue, request] { return queue.Call(request, WhileClosed::Wait); });
}

TEST(ExcelCallQueue, ARequestWhoseWaiterHasGoneIsNeverRun) {
  ExcelCallQueue queue(Milliseconds(20));
  EXPECT_EQ(queue.Call("late", WhileClosed::Wait).status, kHttpBadRequest);
  EXPECT_FALSE(queue.RunOldest(Echo));
}

TEST(ExcelCallQueue, AWaiterMayLeaveWhileItsRequestIsBeingRun) {
  ExcelCallQueue queue(Milliseconds(200));
  const std::string long_request(1000, 'x');
  // On a slow machine the waiter may have given up before `RunOldest` gets to it; that gives
  // false, and a new waiter is tried.
  EXPECT_TRUE(Eventually([&] {
    auto waiter = CallAside(queue, long_request);
    SleepFor(Milliseconds(50));
    return queue.RunOldest([&](const std::string& request) {
      // Getting the result inside the handler proves that the caller has returned while its
      // request is still in use.
      EXPECT_EQ(waiter.get().status, kHttpBadRequest);
      EXPECT_EQ(request, long_request);
      return Echo(request);
    });
  }));
}

TEST(ExcelCallQueue, ClosingOrAFailureEndsAWaitAtOnce) {
  ExcelCallQueue queue;
  auto failing = CallAside(queue, "failing");
  EXPECT_TRUE(Eventually([&] {
    return queue.RunOldest([](const std::string&) -> ExcelCallOutcome { throw std::bad_alloc(); });
  }));
  EXPECT_EQ(failing.get().status, kHttpBadRequest);

  auto pending = CallAside(queue, "pending");
  // Closes again on each poll, because the other thread may reach the queue only after the first
  // `Close`.
  EXPECT_TRUE(Eventually([&] {
    queue.Close();
    return pending.wait_for(Milliseconds(0)) == std::future_status::ready;
  }));
  EXPECT_EQ(pending.get().status, kHttpBadRequest);
  EXPECT_FALSE(queue.RunOldest(Echo));
}

}  // namespace
}  // namespace quorvanta::test
