#include <gmock/gmock.h>

#include "tests/support/stand_in_tcp_table.h"
#include "tests/support/test_folders.h"

namespace {

class ScratchFolderPerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { quorvanta::test::EnterNewScratchFolder(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  // The servers that the tests start in this program ask who is at the other end.
  quorvanta::test::StandInTcpTable::Installed().Cover(GetModuleHandleW(nullptr));
  testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolderPerTest);
  return RUN_ALL_TESTS();
}
