#include "foundation/system/slot_table.h"

#include <gtest/gtest.h>

#include "foundation/system/module.h"
#include "foundation/system/unique_handle.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

void ExpectSiblingSeesOurSlots() {
  int shared = 0, own = 0;
  VekpIndex_Set(100, &shared);
  VekpIndex_Set(3, &own);
  const ModuleHandle sibling(LoadLibraryW(L"sibling_module.dll"));
  const auto sibling_slot = FindExport<void*(int)>(sibling.Get(), "SiblingSlot");
  ASSERT_TRUE(sibling_slot);
  EXPECT_EQ(sibling_slot(100), &shared);
  EXPECT_EQ(sibling_slot(3), &own);
}

TEST(SlotTable, IsSharedWithOtherModules) { ExpectSiblingSeesOurSlots(); }

TEST(SlotTable, IsSharedWhenTheGlobalNameCannotBeHad) {
  const std::wstring name = L"Global\\VekpIndex_" + std::to_wstring(GetCurrentProcessId());
  const KernelHandle in_the_way(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
  ExpectSiblingSeesOurSlots();
}

TEST(SlotTable, FirstUsersThatArriveTogetherLoseNothing) {
  constexpr int kThreads = 8;
  int values[kThreads];
  test::Rendezvous ready(kThreads), written(kThreads);
  test::RunOnThreads(kThreads, [&](int index) {
    ready.Meet();
    VekpIndex_Set(300 + index, &values[index]);
    VekpIndex_Set(kDebugFrameSlot, &values[index]);
    written.Meet();
    EXPECT_EQ(VekpIndex_Get(300 + index), &values[index]);
    EXPECT_EQ(VekpIndex_Get(kDebugFrameSlot), &values[index]);
  });
  EXPECT_EQ(VekpIndex_Get(kDebugFrameSlot), nullptr);
  EXPECT_FALSE(VekpIndex_SetIfEmpty(300, &values[1]));
}

TEST(SlotTable, TouchesNothingThatIsNotItsOwn) {
  int value = 0;
  for (const int slot : {-1, 0, kSlotCount, 1 << 30}) {
    VekpIndex_Set(slot, &value);
    EXPECT_EQ(VekpIndex_Get(slot), nullptr) << slot;
  }
  VekpIndex_Set(1, &value);
  EXPECT_NE(TlsGetValue(0), &value);

  SetLastError(ERROR_DISK_FULL);
  EXPECT_EQ(VekpIndex_Get(2), nullptr);
  EXPECT_EQ(VekpIndex_Get(1), &value);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DISK_FULL});
}

}  // namespace
}  // namespace quorvanta
