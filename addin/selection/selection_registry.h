// Which selections there are: one for each cell that has asked for one, and the shortcuts. A
// selection is freed once it has left the registry and its last call has let go of it, with no
// further call needed. Nothing here waits for another thread's call. Any thread may call these.
#pragma once

#include <memory>
#include <string_view>

#include "addin/excel/calling_cell.h"
#include "addin/selection/data_selection.h"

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
// so each thread keeps the last one it found until one leaves the registry, and lends it without a
// lock or a counted reference: threads that ask about one selection then write no memory in common.
// It must not outlive the call. A selection that leaves the registry meanwhile is freed, on a
// thread of the add-in, once the last call that was lent it has ended; nobody waits for that call.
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
  struct GiveBack {
    void operator()(Recent* recent) const;
  };

  std::shared_ptr<const DataSelection> replaced_;
  std::shared_ptr<const DataSelection> counted_;  // Found while the thread's recent find was taken.
  const DataSelection* selection_ = nullptr;
  // Given back before the two above are let go, and even when the constructor throws: a find that
  // stayed taken would stop every thread that forgets them.
  std::unique_ptr<Recent, GiveBack> taken_;
};

// The selection that "all products" or "products" stands for, made at first use. Null for any other
// name.
std::shared_ptr<const DataSelection> DataSelection_GetShortcut(std::string_view name,
                                                               const ServerProfile& server);

// Drops every selection and the shortcuts. Calls that wait for one of them are still answered.
void DataSelection_DropAll();

}  // namespace quorvanta
