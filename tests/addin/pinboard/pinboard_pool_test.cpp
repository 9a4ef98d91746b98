#include "addin/pinboard/pinboard_pool.h"

#include <gtest/gtest.h>

#include "foundation/system/immortal.h"
#include "tests/support/excel_thread.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {
namespace {

// Workers that never wait are leaving all the time, so requests keep meeting the last of them.
TEST(PinboardPool, RequestsAreServedWhileWorkersComeAndGo) {
  constexpr uint32_t kRequests = 300;
  StandInExcel excel;
  static Immortal<ServerProfile> without_nodes;
  static Immortal<PinboardPool> pool(*without_nodes, WorkerIdleLimits{.first = {}, .others = {}});
  PinboardStats& stats = PinboardStats_For("echo");

  const CellAddress cell;
  const ExcelThread calculating(&cell);
  for (uint32_t i = 0; i < kRequests; ++i) {
    const auto call = excel.Expect();
    const XLOPER12 handle{{.bigdata = {reinterpret_cast<void*>(call->Handle())}}, xltypeBigData};
    pool->Submit({{.name = "echo"}, stats, AsyncCall(handle)});
    ASSERT_EQ(call->Wait(), kNullError);
  }
  EXPECT_EQ(stats.error, kRequests);
}

}  // namespace
}  // namespace quorvanta::test
