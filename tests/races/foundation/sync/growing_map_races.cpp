// The growing map publishes each entry, and each larger table of slots, to readers that take no
// lock: a reader that finds an entry must see it whole.
#include "foundation/sync/growing_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/races/races.h"

namespace quorvanta {
namespace {

// Made of plain memory, written as the entry is made and never after.
struct Spelled {
  explicit Spelled(int number) : text(std::to_string(number)), digits(text.begin(), text.end()) {}

  std::string text;
  std::vector<char> digits;
};

constexpr int kKeys = 5000;  // From 64 slots to 16,384, so the map grows eight times.

// Two threads add every key, racing for each; the others look up keys that are being added, and
// read what they find. Readers learn of an entry only from the map.
TEST(GrowingMapRaces, AnEntryFoundWhileOthersAddAndGrowIsWhole) {
  GrowingMap<int, Spelled> map;
  constexpr int kAdders = 2;
  test::RunTogether(6, [&](int thread) {
    if (thread < kAdders) {
      for (int key = 0; key < kKeys; ++key) {
        const int added = thread == 0 ? key : kKeys - 1 - key;
        ASSERT_EQ(map.FindOrAdd(added, added).text, std::to_string(added));
      }
      return;
    }
    for (int key = thread; key < kKeys; key += 3) {
      const Spelled* found = nullptr;
      while (!(found = map.Find(key))) std::this_thread::yield();
      ASSERT_EQ(found->text, std::to_string(key));
      ASSERT_EQ(std::string(found->digits.begin(), found->digits.end()), found->text);
    }
  });
}

// Texts are kept as keys and compared in place, and a visit reads each stored key.
TEST(GrowingMapRaces, KeysReadByFindsAndVisitsAreWhole) {
  GrowingMap<std::string, int> map;
  test::RunTogether(4, [&](int thread) {
    if (thread == 0) {
      for (int key = 0; key < kKeys; ++key) map.FindOrAdd(std::to_string(key), key);
      return;
    }
    if (thread == 1) {
      for (int visits = 0; visits < 20; ++visits) {
        map.ForEach(
            [](const std::string& key, int number) { ASSERT_EQ(key, std::to_string(number)); });
      }
      return;
    }
    for (int key = 0; key < kKeys; ++key) {
      const std::string text = std::to_string(key);
      const int* found = nullptr;
      while (!(found = map.Find(std::string_view(text)))) std::this_thread::yield();
      ASSERT_EQ(*found, key);
    }
  });
}

}  // namespace
}  // namespace quorvanta
