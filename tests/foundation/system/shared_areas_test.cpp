#include "foundation/system/shared_areas.h"

#include <gmock/gmock.h>

#include <cstring>

#include "foundation/system/folder_area.h"
#include "foundation/system/shared_block.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

using testing::ElementsAre;

// Tests run side by side, and these names reach across processes.
const std::string& OwnName() {
  static const std::string name = "test" + std::to_string(GetCurrentProcessId());
  return name;
}

// 32-bit words of an area, as another program would find them.
std::vector<uint32_t> WordsOf(const std::string& mapping_name, uint32_t size,
                              std::vector<uint32_t> offsets) {
  const auto memory = SharedMemory::Open(AnsiToWide(mapping_name), size);
  if (!memory) return {};
  for (uint32_t& word : offsets) std::memcpy(&word, static_cast<char*>(memory->Data()) + word, 4);
  return offsets;
}

TEST(SharedAreas, NamedAreasAreRegisteredOnceUntilTheEntriesRunOut) {
  EXPECT_EQ(RSSystemWide_Get(IfMissing::Fail), nullptr);
  NamedArea* const area = RSSystemWide_GetNamedArea("c:\\shop/a");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(RSSystemWide_GetNamedArea("c:\\shop/a"), area);
  EXPECT_THAT(WordsOf("RSdm.c..shop.a.35840", 35'840, {0, 16}), ElementsAre(1, 1));
  EXPECT_THAT(WordsOf("RS.SystemWide.578112", 578'112, {0, 16, 87'848}), ElementsAre(3, 2, 7288));

  EXPECT_EQ(RSSystemWide_GetNamedArea(""), nullptr);
  EXPECT_EQ(RSSystemWide_GetNamedArea(std::string(200, 'n')), nullptr);
  for (int entry = 2; entry <= 25; ++entry) {
    EXPECT_EQ(RSSystemWide_GetNamedArea(std::to_string(entry)) != nullptr, entry <= 24);
  }
}

TEST(SharedAreas, AGlobalAreaIsMadeOnlyOnRequest) {
  EXPECT_EQ(RSGlobalArea_Get(OwnName(), IfMissing::Fail), nullptr);
  EXPECT_NE(RSGlobalArea_Get(OwnName(), IfMissing::Create), nullptr);
  EXPECT_NE(RSGlobalArea_Get(OwnName(), IfMissing::Create), nullptr);
  EXPECT_THAT(WordsOf("Global\\RS." + OwnName() + ".2200", 2200, {0, 16}), ElementsAre(3, 1));
}

TEST(SharedAreas, AFolderSharesTheAreaOfAFolderAboveIt) {
  const std::string folder = "c:\\" + OwnName();
  EXPECT_EQ(RSFolderArea_Open(folder, IfMissing::Fail), FolderAreaOpening::Missing);
  EXPECT_EQ(RSFolderArea_FindById(1), nullptr);
  ASSERT_EQ(RSFolderArea_Open(folder, IfMissing::Create), FolderAreaOpening::Created);
  EXPECT_THAT(WordsOf("Global\\RSQZ.c.." + OwnName(), 67'036, {0, 4, 8, 12, 28, 32, 36, 40, 1399}),
              ElementsAre(1, 100, 736, 663, 44, 1, 65'535, 3, 2));

  FolderEntry* const last = RSFolderArea_EndEntry() - 1;
  last->process_id = GetCurrentProcessId();
  std::strcpy(last->name, "till");
  RSFolderArea_Set(nullptr);
  ASSERT_EQ(RSFolderArea_Open(folder + "\\a/b", IfMissing::Create), FolderAreaOpening::Found);
  EXPECT_EQ(RSFolderArea_FindById(7), RSFolderArea_FirstEntry() + 6);
  EXPECT_EQ(RSFolderArea_FindById(100), last);
  EXPECT_EQ(RSFolderArea_FindByName("till"), last);
  EXPECT_EQ(RSFolderArea_FindOwnProcess(), last);

  RSFolderArea_Get()->entry_count = 0xFFFFFFFF;
  EXPECT_EQ(RSFolderArea_FindByName("nobody"), nullptr);
}

TEST(SharedAreas, BlocksAreRoundedUpAndKeepToTheirRoom) {
  const auto block = RSSharedBlock_Create(2, 144);  // Exactly 512 bytes.
  ASSERT_TRUE(block);
  SharedTable& table = *static_cast<SharedTable*>(block->Data());
  EXPECT_EQ(table.size, 1024u);
  EXPECT_EQ(RSSharedTable_At(table, 1) + 1, RSSharedTable_End(table));
  EXPECT_EQ(RSSharedTable_At(table, 2), nullptr);
  EXPECT_FALSE(RSSharedBlock_Create(0xFFFFFFFF, 0));

  uint8_t storage[4];
  AppendBuffer buffer{storage};
  EXPECT_TRUE(RSAppendBuffer_Append(buffer, AsBytes("abc")));
  EXPECT_FALSE(RSAppendBuffer_Append(buffer, AsBytes("de")));
  EXPECT_TRUE(RSAppendBuffer_Append(buffer, AsBytes("f")));
  EXPECT_EQ(AsText(storage), "abcf");
  EXPECT_EQ(buffer.entries, 2u);
}

}  // namespace
}  // namespace quorvanta
