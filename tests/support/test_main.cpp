#include <gmock/gmock.h>

#include "tests/support/test_folders.h"

namespace {

class ScratchFolderPerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { quorvanta::test::EnterNewScratchFolder(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolderPerTest);
  return RUN_ALL_TESTS();
}
