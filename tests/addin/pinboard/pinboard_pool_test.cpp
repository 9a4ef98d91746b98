#include "addin/pinboard/pinboard_pool.h"

#include <gtest/gtest.h>

#include "tests/support/async_handle.h"
#include "tests/support/data_server.h"
#include "tests/support/excel_thread.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {
namespace {

// A pool whose workers leave as soon as they run out of requests.
class ImpatientPool : public testing::Test {
 protected:
  std::shared_ptr<PendingCall> Submit(const PinboardQuery& query) {
    const CellAddress cell;
    const ExcelThread calculating(&cell);
    const auto call = excel_.Expect();
    pool_.Submit(
        {query, PinboardStats_For(query.name), AsyncCall(AsyncHandleOper(call->Handle()))});
    return call;
  }

  // Never destroyed, since a worker may outlive the test.
  ServerProfile& profile_ = *new ServerProfile;
  PinboardPool& pool_ = *new PinboardPool(profile_, {.first = {}, .others = {}});
  StandInExcel excel_;
};

TEST_F(ImpatientPool, StartsWorkersAgainAfterAllHaveLeft) {
  constexpr uint32_t kRequests = 300;
  for (uint32_t i = 0; i < kRequests; ++i) ASSERT_EQ(Submit({"echo"})->Wait(), kNullError);
  EXPECT_EQ(PinboardStats_For("echo").error, kRequests);
}

// A worker turns to the priority queue after its last look at the shards. The first call of a
// description or a cost waits there while its table loads, and then asks the server. Four that are
// held up, two of them from there, are as many as a short shard is given, so a new request has
// none but them.
TEST_F(ImpatientPool, ServesARequestThatComesAsItsLastWorkersAreAboutToLeave) {
  DataServer server;
  profile_.Publish({.nodes = {std::make_shared<ServerNode>(NodeSettings{.ip = server.Url()})}});
  server.Hold();
  std::vector<std::shared_ptr<PendingCall>> held;
  for (const PinboardQuery& query :
       {PinboardQuery{"product.description", {"1"}}, PinboardQuery{"product.currentcost", {"1"}},
        PinboardQuery{"sum", {"1"}}, PinboardQuery{"sum", {"2"}}}) {
    held.push_back(Submit(query));
  }
  ASSERT_TRUE(Eventually([&] { return server.RequestCount("Pinboard") == std::ssize(held); }));

  const auto late = Submit({"echo", {"late"}});
  server.Release();
  EXPECT_EQ(late->Wait(), L"p1=late");
  for (const auto& call : held) call->Wait();
}

}  // namespace
}  // namespace quorvanta::test
