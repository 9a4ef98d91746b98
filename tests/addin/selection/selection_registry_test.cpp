#include "addin/selection/selection_registry.h"

#include <gtest/gtest.h>

#include "addin/config/server_list.h"
#include "foundation/text/code_page.h"

namespace quorvanta::test {
namespace {

const ServerProfile& NewServer() { return ServerList_Add(std::make_unique<ServerProfile>()); }

TEST(SelectionRegistry, DroppingAllFreesTheSelectionsAndTheShortcuts) {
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
  std::weak_ptr<const DataSelection> first;
  std::string text;
  {
    const std::shared_ptr selection = DataSelection::Create(arguments);
    first = selection;
    text = WideToAnsi(selection->DisplayText());
    EXPECT_EQ(LentSelection(text).get(), nullptr);

    DataSelection_Publish(selection, caller);
    EXPECT_EQ(LentSelection(text).get(), selection.get());
    EXPECT_EQ(LentSelection("no key").get(), nullptr);
    EXPECT_EQ(LentSelection(text).get(), selection.get());
  }

  // The cell gets a new selection, and the old one is freed although this thread found it last.
  DataSelection_Publish(DataSelection::Create(arguments), caller);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(LentSelection(text).get(), nullptr);
}

TEST(SelectionRegistry, AShortcutFollowsTheServer) {
  const ServerProfile& first = NewServer();
  const ServerProfile& second = NewServer();
  EXPECT_EQ(DataSelection_GetShortcut("products", first)->Arguments().server, &first);
  EXPECT_EQ(DataSelection_GetShortcut("products", second)->Arguments().server, &second);
}

}  // namespace
}  // namespace quorvanta::test
