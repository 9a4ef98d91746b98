// The lent selection: each thread keeps the selection that it found last and lends it without a
// lock, while other threads publish selections in place of others and drop them all.
#include "addin/selection/selection_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/sync/thread_stripe.h"
#include "foundation/text/ascii.h"
#include "tests/races/races.h"

namespace quorvanta {
namespace {

constexpr int kCells = 4;
constexpr int kRounds = 300;

std::string SelectOf(int cell) { return "cell " + std::to_string(cell); }

// The texts of the cells' selections, as the cells show them. Readers take a copy and ask with it,
// as a formula asks with the text of the cell that it names.
class CellTexts {
 public:
  void Set(int cell, const std::string& key) {
    const std::scoped_lock setting(lock_);
    texts_[cell] = "Products." + key;
  }

  std::string Get(int cell) {
    const std::scoped_lock getting(lock_);
    return texts_[cell];
  }

 private:
  std::mutex lock_;
  std::array<std::string, kCells> texts_;
};

// More readers than stripes, so that some share a recent find. A lent selection is the one whose
// key ends the text, whole, and a selection that left the registry is freed only once no reader
// holds it: the sanitizer sees a read of freed memory as a race with its release.
TEST(LentSelectionRaces, ALentSelectionIsTheOneItsTextNamesWhileOthersArePublished) {
  constexpr int kReaders = kThreadStripes + 8;
  CellTexts texts;
  std::atomic<int> lent = 0;
  test::RunTogether(kReaders + 1, [&](int thread) {
    if (thread == kReaders) {
      for (int round = 0; round < kRounds; ++round) {
        for (int cell = 0; cell < kCells; ++cell) {
          auto selection =
              std::make_shared<const DataSelection>(SelectionArguments{.select = SelectOf(cell)});
          texts.Set(cell, selection->Key());
          DataSelection_Publish(std::move(selection), {"Sheet1", "R1C" + std::to_string(cell)});
        }
        if (round % 50 == 49) DataSelection_DropAll();
      }
      return;
    }
    for (int round = 0; round < kRounds; ++round) {
      const int cell = (thread + round) % kCells;
      const std::string text = texts.Get(cell);
      const LentSelection selection(text);
      if (!selection.get()) continue;
      ++lent;
      ASSERT_TRUE(EndsWithBytes(text, selection.get()->Key())) << text;
      ASSERT_EQ(selection.get()->Arguments().select, SelectOf(cell));
    }
  });
  EXPECT_GT(lent, 0);
}

}  // namespace
}  // namespace quorvanta
