// RString's storage: sharing, growth and use from several threads.
#include "foundation/text/rstring.h"

#include <gtest/gtest.h>

#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

using namespace std::string_view_literals;

TEST(RString, HasTwoEmptyForms) {
  const char* const null = nullptr;
  for (const RString& blockless : {RString(), RString(null), RString(null, 3), RString("a", -1)}) {
    EXPECT_STREQ(blockless.c_str(), "");
    EXPECT_EQ(blockless.GetBuffer(), nullptr);
  }
  RString emptied("abc");
  emptied.Empty();
  EXPECT_TRUE(emptied.IsEmpty());
  EXPECT_STREQ(emptied.GetBuffer(), "");
}

TEST(RString, EveryChangeLeavesCopiesAloneAndForgetsTheCachedNumber) {
  const struct {
    void (*change)(RString&);
    const char* text;
    int32_t number;
  } cases[] = {
      {[](RString& s) { s = RString("7"); }, "7", 7},
      {[](RString& s) { s.Assign("8"); }, "8", 8},
      {[](RString& s) { s.SetAt(2, '3'); }, " 13 aB ", 13},
      {[](RString& s) { s += 'c'; }, " 12 aB c", 12},
      {[](RString& s) { s.Empty(); }, "", 0},
      {[](RString& s) { s.TrimLeft(); }, "12 aB ", 12},
      {[](RString& s) { s.TrimRight(); }, " 12 aB", 12},
      {[](RString& s) { s.MakeUpper(); }, " 12 AB ", 12},
      {[](RString& s) { s.MakeLower(); }, " 12 ab ", 12},
      {[](RString& s) { s.Reverse(); }, " Ba 21 ", 0},
      {[](RString& s) { s.Replace("1", "44"); }, " 442 aB ", 442},
  };
  for (const auto& [change, text, number] : cases) {
    const RString first(" 12 aB ");
    RString second = first;
    ASSERT_EQ(second.GetBuffer(), first.GetBuffer());
    ASSERT_EQ(second.AsLong(), 12);
    change(second);
    EXPECT_STREQ(second.c_str(), text);
    EXPECT_EQ(second.AsLong(), number) << text;
    EXPECT_STREQ(first.c_str(), " 12 aB ") << text;
  }

  RString appended("1");
  ASSERT_EQ(appended.AsLong(), 1);
  appended += "2";
  EXPECT_EQ(appended.AsLong(), 12);
}

TEST(RString, GrowsByAnAdaptingStep) {
  RString text(std::string(50, 'a'));
  EXPECT_EQ(text.GetCapacity(), 150);
  text.Append(std::string(150, 'b'));
  EXPECT_EQ(text.GetCapacity(), 300);
  text.Append(std::string(29'800, 'c'));
  EXPECT_EQ(text.GetCapacity(), 35'000);
  text.Append(std::string(5'000, 'd'));
  EXPECT_EQ(text.GetCapacity(), 35'000 + 12'666);

  RString tight(RString::Options{.grow_step = 0});
  tight.Assign("abc");
  EXPECT_EQ(tight.GetCapacity(), 3);
  tight += 'd';
  EXPECT_EQ(tight.GetCapacity(), 104);
}

TEST(RString, RetriesAnImpossibleAllocationWithLessSpareRoom) {
  RString text(RString::Options{.grow_step = INT32_MAX});
  text.Assign("abc");
  EXPECT_EQ(text.GetCapacity(), 103);
  EXPECT_THROW(text.Append("never read", INT32_MAX), std::bad_alloc);
  EXPECT_EQ(text.View(), "abc");
}

TEST(RString, TakesItselfAsTheSource) {
  RString text("abc");
  const RString& same = text;
  text = same;
  text += same;
  EXPECT_EQ(text.View(), "abcabc");
  EXPECT_EQ(text.Compare(same), 0);
  for (int round = 0; round < 10; ++round) text.Append(text.View());
  EXPECT_EQ(text.GetLength(), 6 << 10);
  text.Assign(text.c_str() + 1, 4);
  EXPECT_TRUE(text.GetField(1, "c", text));
  EXPECT_EQ(text.View(), "ab");
}

TEST(RString, CopiesByLengthAndComparesUpToTheFirstNul) {
  RString text("a\0b", 3);
  text += '\0';
  EXPECT_EQ(text.View(), "a\0b\0"sv);
  EXPECT_TRUE(text == "a");
  EXPECT_EQ(text.Find("b"), RString::kNotFound);
}

TEST(RString, Compares) {
  const struct {
    const char* left;
    const char* right;
    int exact;
    int ignoring_case;
  } cases[] = {{"a", "b", -1, -1}, {"a", "B", 1, -1},    {"Ab", "aB", -1, 0}, {"\x80", "a", 1, 1},
               {"", "a", 1, 1},    {"a", nullptr, 1, 1}, {"", nullptr, 0, 0}, {"", "", 0, 1}};
  for (const auto& [left, right, exact, ignoring_case] : cases) {
    EXPECT_EQ(RString(left).Compare(right), exact) << left;
    EXPECT_EQ(RString(left).Compare(RString(right)), exact) << left;
    EXPECT_EQ(RString(left).CompareNoCase(right), ignoring_case) << left;
  }
}

TEST(RString, IgnoresIndexesOutOfRange) {
  RString text("abc");
  for (const int index : {INT32_MIN, -1, 3}) {
    text.SetAt(index, 'x');
    EXPECT_EQ(text.GetAt(index), '\0');
  }
  EXPECT_STREQ(text.c_str(), "abc");
  EXPECT_EQ(text.GetAt(2), 'c');
}

TEST(RString, TerminateRestoresTheNul) {
  RString text("abc");
  const_cast<char*>(text.GetBuffer())[3] = 'x';
  text.Terminate();
  EXPECT_STREQ(text.c_str(), "abc");
}

TEST(RString, CrossedUseNeitherDeadlocksNorTears) {
  RString strings[] = {RString(std::string(300, 'a')), RString(std::string(300, 'b'))};
  std::atomic<int> torn = 0;
  test::RunOnThreads(4, [&](int thread) {
    RString& mine = strings[thread % 2];
    const RString& other = strings[1 - thread % 2];
    for (int round = 0; round < 10'000; ++round) {
      mine = other;
      mine.Compare(other);
      thread < 2 ? mine.MakeUpper() : mine.MakeLower();
      const RString seen = other;
      if (seen.View() != std::string(300, seen.GetAt(0))) ++torn;
    }
  });
  EXPECT_EQ(torn, 0);
}

TEST(RString, ConcurrentAppendsAllArrive) {
  RString log;
  test::RunOnThreads(4, [&](int thread) {
    for (int round = 0; round < 5'000; ++round) {
      const RString sharer = round % 16 == 0 ? log : RString();
      log += static_cast<char>('a' + thread);
    }
  });
  for (const char mark : "abcd"sv) EXPECT_EQ(std::ranges::count(log.View(), mark), 5'000);
}

}  // namespace
}  // namespace quorvanta
