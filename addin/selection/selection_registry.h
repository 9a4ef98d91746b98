// Which selections there are: one for each cell that has asked for one, and the shortcuts. A
// selection is freed once it has left the registry and its last call has let go of it. Any thread
// may call these.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "addin/excel/calling_cell.h"
#include "addin/selection/data_selection.h"
#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// Makes it the selection of that cell, in place of any other.
void DataSelection_Publish(std::shared_ptr<const DataSelection> selection,
                           const CallingCell& caller);

// The cell's selection, unless it was made for other arguments or is due to be fetched again.
std::shared_ptr<const DataSelection> DataSelection_FindExisting(
    const CallingCell& caller, const SelectionArguments& arguments);

// The selection whose key ends the text, or null.
std::shared_ptr<const DataSelection> DataSelection_FindByHandle(std::string_view cell_text);

// The same, lent to one call on the calling thread. Cell after cell asks about the same selection,
// so each thread keeps the last one it found until the registry changes, and lends it without
// counting a reference: threads that ask about one selection then write no memory in common. It
// holds a lock of the thread's own, so it must not outlive the call, nor meet another.
class LentSelection {
 public:
  explicit LentSelection(std::string_view cell_text);
  LentSelection(const LentSelection&) = delete;
  LentSelection& operator=(const LentSelection&) = delete;

  // Null when there is none.
  const DataSelection* get() const { return selection_; }

  // What one thread found last. The registry keeps them.
  struct Recent;

 private:
  std::shared_ptr<const DataSelection> replaced_;  // Let go after the lock.
  Recent& recent_;
  std::optional<ExclusiveLock> hold_;
  const DataSelection* selection_ = nullptr;
};

// The selection that "all products" or "products" stands for, made at first use. Null for any other
// name.
std::shared_ptr<const DataSelection> DataSelection_GetShortcut(std::string_view name,
                                                               const ServerProfile& server);

// Drops every selection and the shortcuts. Calls that wait for one of them are still answered.
void DataSelection_DropAll();

}  // namespace quorvanta
