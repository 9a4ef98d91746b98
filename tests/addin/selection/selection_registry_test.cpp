#include "addin/selection/selection_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "addin/config/server_list.h"
#include "foundation/sync/thread_stripe.h"
#include "foundation/text/code_page.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/footprint.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

const ServerProfile& NewServer() { return ServerList_Add(std::make_unique<ServerProfile>()); }

// A shortcut starts loading its table, which fails at once on a server without nodes. Under Wine, a
// process that exits while such a thread is ending is now and then killed instead, so each test
// that makes shortcuts waits for their threads.
class LoadsEndWithTheTest {
 public:
  ~LoadsEndWithTheTest() {
    EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads_; }));
  }

 private:
  const int threads_ = ThreadCount();
};

// The text of its cell. Only the registry holds it.
std::string PublishTestSelection(const CallingCell& caller, const SelectionArguments& arguments,
                                 std::weak_ptr<const DataSelection>& published) {
  const std::shared_ptr selection = DataSelection::Create(arguments);
  published = selection;
  DataSelection_Publish(selection, caller);
  return WideToAnsi(selection->DisplayText());
}

TEST(SelectionRegistry, DroppingAllFreesTheSelectionsAndTheShortcuts) {
  const LoadsEndWithTheTest loads;
  const CallingCell caller{"[Book1]Sheet1", "R1C1"};
  const SelectionArguments arguments{.server = &NewServer(), .select = "test"};
  DataSelection_Publish(DataSelection::Create(arguments), caller);
  const std::weak_ptr selection = DataSelection_FindExisting(caller, arguments);
  const std::weak_ptr shortcut = DataSelection_GetShortcut("products", *arguments.server);
  ASSERT_FALSE(selection.expired() || shortcut.expired());
  const std::string text = WideToAnsi(selection.lock()->DisplayText());

  DataSelection_DropAll();
  EXPECT_TRUE(selection.expired() && shortcut.expired());
  EXPECT_EQ(DataSelection_FindByHandle(text), nullptr);
}

TEST(SelectionRegistry, ALentSelectionIsTheRegisteredOneAndLeavesWithIt) {
  const CallingCell caller{"[Book1]Sheet1", "R1C1"};
  const SelectionArguments arguments{.server = &NewServer(), .select = "test"};
  std::shared_ptr selection = DataSelection::Create(arguments);
  const std::weak_ptr first = selection;
  const std::string text = WideToAnsi(selection->DisplayText());
  EXPECT_EQ(LentSelection(text).get(), nullptr);

  DataSelection_Publish(std::exchange(selection, nullptr), caller);
  EXPECT_EQ(LentSelection(text).get(), first.lock().get());
  EXPECT_EQ(LentSelection("no key").get(), nullptr);
  EXPECT_EQ(LentSelection(text).get(), first.lock().get());

  // The cell gets a new selection, and the old one is freed although this thread found it last.
  DataSelection_Publish(DataSelection::Create(arguments), caller);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(LentSelection(text).get(), nullptr);
}

// A second call on the thread stands in for a thread that shares the first one's stripe.
TEST(SelectionRegistry, ALentSelectionOutlastsItsLeavingUntilTheCallEnds) {
  const CallingCell caller{"[Book1]Sheet1", "R2C1"};
  const SelectionArguments arguments{.server = &NewServer(), .select = "test"};
  std::weak_ptr<const DataSelection> first;
  const std::string text = PublishTestSelection(caller, arguments, first);
  std::optional<LentSelection> lent(std::in_place, text);
  ASSERT_EQ(lent->get(), first.lock().get());
  EXPECT_EQ(LentSelection(text).get(), lent->get());

  // The replacing thread does not wait for the call. Once the selection has left, no new call is
  // lent it, but it is freed only once the call that has it has ended, with no further call.
  std::thread([&] { DataSelection_Publish(DataSelection::Create(arguments), caller); }).join();
  EXPECT_EQ(LentSelection(text).get(), nullptr);
  SleepFor(Milliseconds(20));
  EXPECT_FALSE(first.expired());

  lent.reset();
  EXPECT_TRUE(Eventually([&] { return first.expired(); }));
}

// The thread's recent find keeps a short key, and a longer one needs room that it cannot have. Each
// round runs on a new thread, which has a recent find of its own.
TEST(SelectionRegistry, ALentSelectionThatCannotBeKeptIsNotLentToTheKeyBefore) {
  const SelectionArguments arguments{.server = &NewServer(), .select = "test"};
  std::weak_ptr<const DataSelection> short_selection, long_selection;
  const std::string short_text =
      PublishTestSelection({"[Book1]Sheet1", "R1C1"}, arguments, short_selection);
  // A key counts the selections made before it, and so grows longer.
  const size_t short_key = short_selection.lock()->Key().size();
  const SelectionArguments invalid{.server = arguments.server, .select = "no such"};
  while (DataSelection::Create(invalid)->Key().size() <= short_key) {
  }
  const std::string long_text =
      PublishTestSelection({"[Book1]Sheet1", "R2C1"}, arguments, long_selection);
  ASSERT_LT(short_key, long_selection.lock()->Key().size());

  bool failed = true;
  for (int nth = 1; failed; ++nth) {
    std::thread([&] {
      EXPECT_EQ(LentSelection(short_text).get(), short_selection.lock().get());
      {
        const FailingAllocation failing(nth);
        try {
          EXPECT_EQ(LentSelection(long_text).get(), long_selection.lock().get());
        } catch (const std::bad_alloc&) {
        }
        failed = failing.HasFailed();
      }
      EXPECT_EQ(LentSelection(short_text).get(), short_selection.lock().get()) << nth;
      EXPECT_EQ(LentSelection(long_text).get(), long_selection.lock().get()) << nth;
    }).join();
  }
}

TEST(SelectionRegistry, AThreadThatGivesBackItsStripeLetsGoOfItsRecentFind) {
  const SelectionArguments arguments{.server = &NewServer(), .select = "test"};
  std::weak_ptr<const DataSelection> selection;
  const std::string text = PublishTestSelection({"[Book1]Sheet1", "R1C1"}, arguments, selection);
  const long registered = selection.use_count();  // By its cell and by its key.
  std::thread([&] {
    EXPECT_EQ(LentSelection(text).get(), selection.lock().get());
    EXPECT_EQ(selection.use_count(), registered + 1);
    ReleaseThisThreadsStripe();
  }).join();
  EXPECT_EQ(selection.use_count(), registered);
}

// Nothing waits for the call that is lent a selection, not even the call itself.
TEST(SelectionRegistry, ACallMayPublishOrDropWhileItUsesALentSelection) {
  const CallingCell caller{"[Book1]Sheet1", "R1C1"};
  const SelectionArguments arguments{.server = &NewServer(), .select = "test"};
  std::weak_ptr<const DataSelection> selection;
  const std::string text = PublishTestSelection(caller, arguments, selection);
  {
    const LentSelection lent(text);
    DataSelection_Publish(DataSelection::Create(arguments), caller);
    DataSelection_DropAll();
    EXPECT_EQ(lent.get(), selection.lock().get());
  }
  EXPECT_TRUE(Eventually([&] { return selection.expired(); }));
}

TEST(SelectionRegistry, AShortcutFollowsTheServer) {
  const LoadsEndWithTheTest loads;
  const ServerProfile& first = NewServer();
  const ServerProfile& second = NewServer();
  EXPECT_EQ(DataSelection_GetShortcut("products", first)->Arguments().server, &first);
  EXPECT_EQ(DataSelection_GetShortcut("products", second)->Arguments().server, &second);
}

}  // namespace
}  // namespace quorvanta::test
