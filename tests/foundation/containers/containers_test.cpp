/*
 * Checks the containers for values that survive growth and for who deletes what. Ownership is made
 * visible by Token: each live copy raises the use count of the first one, so a leak leaves the
 * count too high and a wrong deletion makes it too low.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/containers/rlong_array.h"
#include "foundation/containers/rlong_hash.h"
#include "foundation/containers/rptr_array.h"
#include "foundation/containers/rstring_pairs.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

// An element whose copies show in the use count of the one they were made from.
using Token = std::shared_ptr<int>;

TEST(RStringPairs, KeepsTheValueAsItMovesBetweenShortAndLong) {
  RStringPairs pair;
  std::string expected;
  for (int length = 1; length <= 120; ++length) {
    // Every seventh byte is zero, so a value cut at a zero byte would fail from length 7 on.
    const auto byte = static_cast<char>(length % 7);
    pair.AppendValue(&byte, 1);
    expected += byte;
    ASSERT_EQ(pair.Value(), expected);
  }
  pair.SetValue("short");
  EXPECT_EQ(pair.Value(), "short");
  pair.AppendValue(expected);
  EXPECT_EQ(pair.Value(), "short" + expected);

  for (const size_t length : {99, 100}) {
    const RString value(std::string(length, 'v'));
    pair.SetValue(value);
    EXPECT_EQ(pair.Value(), value.View());
    // A value of 99 bytes is copied into the pair, while one of 100 shares the buffer of the
    // RString it came from.
    EXPECT_EQ(pair.Value().data() == value.c_str(), length == 100);
  }
}

TEST(RPtrArray, DeletesOnlyWhatItOwns) {
  const Token token = std::make_shared<int>();
  {
    RPtrArray<Token*> owner(Ownership::Owned);
    {
      RPtrArray<Token*> borrower(Ownership::Borrowed, 0);
      for (int i = 0; i < 25; ++i) borrower.Add(owner.Add(std::make_unique<Token>(token)));
      EXPECT_TRUE(std::ranges::equal(owner, borrower));
      // The 25 elements end at index 24; an index past them gives null.
      EXPECT_EQ(borrower[25], nullptr);
    }
    // 25 elements and the token itself make 26. The borrower is gone by now and must have deleted
    // none.
    EXPECT_EQ(token.use_count(), 26);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(RPtrArray, KeepsWhatSeveralThreadsAdd) {
  int elements[4][1000];
  RPtrArray<int*> array(Ownership::Borrowed);
  test::RunOnThreads(4, [&](int thread) {
    for (int& element : elements[thread]) array.Add(&element);
  });
  // An addition lost between threads would leave fewer than 4 * 1000 addresses.
  EXPECT_EQ(std::set(array.begin(), array.end()).size(), 4000u);
}

TEST(RLongArray, FindsWhatWasAdded) {
  RLongArray array;
  // The values are added in falling order, from 0 to -512.
  for (int32_t value = 0; value <= 512; ++value) array.Add(-value);
  EXPECT_TRUE(array.Contains(-512));
  EXPECT_FALSE(array.Contains(512));
}

TEST(RLongHash, DeletesAReplacedValueOnlyWhenItOwnsIt) {
  const Token token = std::make_shared<int>();
  {
    RLongHash<Token> owner(Ownership::Owned);
    owner.Insert(-1, new Token(token));
    owner.Insert(-1, new Token(token));
    // Puts back the pointer that is already stored. It must not be deleted as a replaced value, or
    // the entry would dangle.
    owner.Insert(-1, owner.Find(-1));
    {
      RLongHash<Token> borrower;
      borrower.Insert(1, owner.Find(-1));
      borrower.Insert(2, owner.Find(-1));
      borrower.Insert(1, nullptr);
    }
    // The token and the one value still stored: the second insert deleted the first value, and the
    // borrower deleted nothing, even when null replaced its pointer.
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_EQ(owner.Find(1), nullptr);
  }
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace quorvanta
