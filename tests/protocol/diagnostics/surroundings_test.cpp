#include "protocol/diagnostics/surroundings.h"

#include <gtest/gtest.h>

#include "foundation/system/win32.h"

namespace quorvanta {
namespace {

TEST(Surroundings, TheStackLeftReachesToTheEndOfItsReservation) {
  ULONG_PTR lowest = 0;
  ULONG_PTR highest = 0;
  GetCurrentThreadStackLimits(&lowest, &highest);
  EXPECT_NEAR(RSStack_Remaining(), reinterpret_cast<ULONG_PTR>(&lowest) - lowest, 4096);
}

}  // namespace
}  // namespace quorvanta
