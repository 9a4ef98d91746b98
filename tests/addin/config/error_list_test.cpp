#include "addin/config/error_list.h"

#include <gmock/gmock.h>

#include "foundation/text/json.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

TEST(ErrorList, ListsEachMessageAndEachCellOnce) {
  EXPECT_EQ(ExcelErrors_ToJson(), R"({"data":{"errors":[]}})");
  ExcelErrors_Add("late");
  ExcelErrors_AddForCell("Late", {"Sheet1", ""});
  ExcelErrors_AddForCell("late", {"Sheet1", "R5C2"});
  ExcelErrors_AddForCell("late", {"Sheet2", "R5C2"});
  ExcelErrors_AddForCell("late", {"Sheet1", "R5C2"});
  ExcelErrors_Add("\"caf\xE9\"");
  EXPECT_EQ(ExcelErrors_ToJson(),
            R"({"data":{"errors":[{"msg":"late","cnt":4,"cells":["Sheet1!R5C2","Sheet2!R5C2"]},)"
            R"({"msg":"Late","cnt":1},{"msg":"\"café\"","cnt":1}]}})");
}

TEST(ErrorList, CountsEveryOccurrenceFromManyThreadsButListsOnlyTheFirstCells) {
  constexpr int kThreads = 8, kMessages = 20, kCells = 250;
  RunOnThreads(kThreads, [](int) {
    for (int message = 0; message < kMessages; ++message) {
      for (int row = 1; row <= kCells; ++row) {
        ExcelErrors_AddForCell(std::to_string(message), {"S", "R" + std::to_string(row)});
      }
      ExcelErrors_ToJson();
    }
  });

  JsonDocument list;
  ASSERT_TRUE(ParseJson(ExcelErrors_ToJson(), list));
  ASSERT_EQ(list["data"]["errors"].Size(), size_t{kMessages});
  for (const JsonValue& entry : list["data"]["errors"].GetArray()) {
    EXPECT_EQ(entry["cnt"].GetInt(), kThreads * kCells);
    ASSERT_EQ(entry["cells"].Size(), 200u);
    EXPECT_EQ(StringOf(entry["cells"][199]), "S!R200");
  }
}

}  // namespace
}  // namespace quorvanta::test
