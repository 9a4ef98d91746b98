/*
 * Checks the blocks in which results go back to Excel: where their memory comes from, how it is
 * given back, and what text or number a reader finds in them. A ResultBlock releases its block
 * when it is destroyed, so scopes and temporaries in the tests decide when memory returns to the
 * pools. Counter reads the shared memory statistics by name. Its expected values are absolute and
 * build up within a test, so the order of the steps matters and each test relies on fresh pools
 * and counters.
 */
#include "addin/excel/results.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "addin/excel/xloper_text.h"
#include "foundation/text/json.h"
#include "tests/support/cell_value.h"
#include "tests/support/footprint.h"

namespace quorvanta::test {
namespace {

int Counter(const char* name) {
  JsonWriter json;
  json.StartObject();
  XlMemory_WriteJson(json);
  json.EndObject();
  JsonDocument counters;
  EXPECT_TRUE(ParseJson(json.Text(), counters));
  return counters[name].GetInt();
}

TEST(Results, ThePoolsKeepSixteenBlocksAndBuffersForShortTexts) {
  const auto hold = [](size_t count, size_t length) {
    std::vector<ResultBlock> blocks;
    while (blocks.size() < count) blocks.push_back(TextResult(std::string(length, 'x')));
    EXPECT_EQ(Counter("oper12inuse"), static_cast<int>(count));
  };
  // The first round finds empty pools and misses 17 times. On release 16 blocks and all 17 text
  // buffers are kept, so the second round has 16 block hits, one more block miss (17 + 1 = 18) and
  // 17 buffer hits.
  hold(17, 251);
  hold(17, 251);
  EXPECT_EQ(Counter("xllisthit"), 16);
  EXPECT_EQ(Counter("xllistmiss"), 18);
  EXPECT_EQ(Counter("xlmemoryhit"), 17);

  // An empty text asks for no buffer and counts as neither hit nor miss. One of 252 characters is
  // too long for a pooled buffer by one, so it alone raises the misses from 17 to 18.
  hold(1, 0);
  hold(1, 252);
  EXPECT_EQ(Counter("xlmemoryhit"), 17);
  EXPECT_EQ(Counter("xlmemorymiss"), 18);
  EXPECT_EQ(Counter("openoper12"), 0);
}

// A long text cut short by a zero needs no more than a short text's buffer, and the pool keeps
// that.
TEST(Results, ALongTextThatEndsEarlyLeavesNoLargeBufferInThePool) {
  std::vector<ResultBlock> own;  // Every buffer after them is kept when it is given back.
  while (own.size() < 16) own.push_back(TextResult("own"));
  std::string text(20'000, 'x');
  text[3] = '\0';

  const size_t before = MeasureFootprint().heap_bytes;
  {
    std::vector<ResultBlock> texts;
    while (texts.size() < 64) texts.push_back(TextResult(text));
    EXPECT_EQ(CellValue::From(*texts.back()), L"xxx");
  }
  // Had each of the 64 texts left behind a buffer for 20,000 characters of two bytes, the heap
  // would have grown by about 2.5 million bytes, far above this limit.
  EXPECT_LT(MeasureFootprint().heap_bytes, before + 100'000);
}

TEST(Results, AnArrayGivesItsTextsBackAndIsNeverEmpty) {
  {
    // The third element is never set and reads as the null error, so a new array is already valid
    // in every cell.
    const ResultBlock array = ArrayResult(1, 3);
    XlOper_SetStringN(ElementsOf(*array)[0], "a");
    XlOper_SetStringN(ElementsOf(*array)[1], "");
    EXPECT_EQ(CellValue::From(*array), (CellValue::Rows{{L"a", L"", kNullError}}));
    EXPECT_EQ(Counter("mallocmemoryopen"), 1);
  }
  EXPECT_EQ(Counter("mallocmemoryopen"), 0);
  // This text gets the buffer that "a" used, which shows that releasing the array also returned
  // the texts of its elements to the pool.
  TextResult("b");
  EXPECT_EQ(Counter("xlmemoryhit"), 1);

  EXPECT_EQ(CellValue::From(*ArrayResult(0, 3)), kNullError);
  EXPECT_EQ(CellValue::From(*ArrayResult(3, 0)), kNullError);
}

TEST(Results, ReleasingToleratesWhatItDidNotHandOut) {
  XLOPER12 element = NumberOper(1);
  // The array carries the flag that asks for release, but it lives on the stack and came from no
  // pool. Freeing it must leave it and its element as they are.
  XLOPER12 array{{.array = {&element, 1, 1}}, xltypeMulti | xlbitDLLFree};
  // The temporary gives its block back at the end of this statement, so the loop below releases it
  // a second time. If that put the block into the pool twice, "first" and "second" would share it
  // and the last check would read "second".
  XLOPER12* const released = TextResult("gone").get();
  for (XLOPER12* block : {static_cast<XLOPER12*>(nullptr), &array, released}) XlOper_Free(block);

  EXPECT_EQ(CellValue::From(array), CellValue::Rows{{1}});
  const ResultBlock first = TextResult("first"), second = TextResult("second");
  EXPECT_EQ(CellValue::From(*first), L"first");
}

// Sixteen of them are the other thread's own blocks, the last is from the heap.
TEST(Results, ABlockMayBeReleasedOnAnotherThreadThanItsMaker) {
  std::vector<ResultBlock> made;
  std::thread([&made] {
    while (made.size() < 17) made.push_back(TextResult("elsewhere"));
  }).join();
  EXPECT_EQ(Counter("oper12inuse"), 17);
  XLOPER12* const released = made.front().get();
  made.clear();
  // A repeated release must not be counted again, or the number in use would fall below zero.
  XlOper_Free(released);
  EXPECT_EQ(Counter("oper12inuse"), 0);
  EXPECT_EQ(Counter("xllistmiss"), 17);
}

// Threads beyond the pools' stripes share a pool, and none may be handed a block that another
// holds.
TEST(Results, ThreadsThatShareAPoolNeverHoldTheSameBlock) {
  constexpr int kThreads = 80, kRounds = 2'000;
  std::atomic<int> mixed = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([i, &mixed] {
      for (int round = 0; round < kRounds; ++round) {
        const ResultBlock first = NumberResult(i), second = NumberResult(-i);
        // Yielding between writing and reading gives other threads time to overwrite a block held
        // twice. Thread 7, for example, must still find 7 and -7.
        std::this_thread::yield();
        if (first->val.num != i || second->val.num != -i) ++mixed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(Counter("oper12inuse"), 0);
}

TEST(Results, TextsAreWidenedByteByByteAndCutToFit) {
  // The byte E9 becomes the character U+00E9: it is neither decoded as UTF-8 nor sign-extended,
  // which would give FFE9. The second text is cut to 32,767 characters, the most an Excel cell
  // holds.
  EXPECT_EQ(CellValue::From(*TextResult("caf\xE9")), L"café");
  EXPECT_EQ(CellValue::From(*TextResult(std::string(70'000, 'x'))), std::wstring(32'767, L'x'));
}

TEST(XloperText, ReferencesAndValues) {
  // Rows 4 to 9 of column 1, counted from zero. The reference names just the top left cell,
  // counted from one, hence R5C2 below. With a null area the same kind of value gives empty text.
  XLMREF12 area{1, {{4, 9, 1, 1}}};
  const struct {
    XLOPER12 value;
    const char* reference;
    const wchar_t* text;
  } cases[] = {
      {CellOper(70'000, 300), "R70001C301", L"R70001C301"},
      {{{.sref = {1, {0, 2, 3, 4}}}, xltypeSRef},
       "xltypeSRef=1 (0, 2, 3, 4)",
       L"xltypeSRef=1 (0, 2, 3, 4)"},
      {{{.mref = {&area, 7}}, xltypeRef}, "R5C2", L""},
      {{{.mref = {nullptr, 7}}, xltypeRef}, "", L""},
      {NumberOper(2.5), "", L"2.500000"},
      {ErrorOper(xlerrRef), "", L""},
  };
  for (const auto& [value, reference, text] : cases) {
    EXPECT_EQ(XlOper_RefText(value), reference);
    EXPECT_EQ(XlOper_ToWString(value), text);
  }
}

}  // namespace
}  // namespace quorvanta::test
