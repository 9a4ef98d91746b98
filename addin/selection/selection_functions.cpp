#include "addin/selection/selection_functions.h"

#include <utility>

#include "addin/config/call_stats.h"
#include "addin/config/error_list.h"
#include "addin/config/server_list.h"
#include "addin/excel/results.h"
#include "addin/selection/reference_data.h"
#include "addin/selection/selection_registry.h"
#include "foundation/text/ascii.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr std::string_view kUnknownSelection = "ERROR. Data Selection is unknown";

std::shared_ptr<const DataSelection> FindShortcut(std::string_view text) {
  const ServerProfile* const server = ServerList_Active();
  return server ? DataSelection_GetShortcut(text, *server) : nullptr;
}

std::shared_ptr<const DataSelection> FindSelection(std::string_view text) {
  if (auto selection = DataSelection_FindByHandle(text)) return selection;
  return FindShortcut(text);
}

// Calls `use(selection)` with the selection that the text names, or returns false when it names
// none. The common case, a key, takes no lock that another thread takes.
template <typename Use>
bool UseSelection(std::string_view text, Use use) {
  if (const LentSelection lent(text); lent.get()) {
    use(*lent.get());
    return true;
  }
  const std::shared_ptr<const DataSelection> shortcut = FindShortcut(text);
  if (shortcut) use(*shortcut);
  return shortcut != nullptr;
}

std::shared_ptr<const DataSelection> NewSelectionOfCell(const CallingCell& caller,
                                                        const SelectionArguments& arguments) {
  const std::shared_ptr<const DataSelection> selection = DataSelection::Create(arguments);
  DataSelection_Publish(selection, caller);
  if (!selection->IsUsable()) {
    ExcelErrors_AddForCell("DataSelection (" + arguments.select + ") is unknown", caller);
  }
  return selection;
}

void AnswerWithSelection(AsyncCall call, const DataSelection& selection) {
  call.Answer(TextResult(selection.DisplayText()));
}

// A call that waited for the reference data may find that its cell has had a selection meanwhile.
void AnswerWithSelectionOfCell(AsyncCall call, const CallingCell& caller,
                               const SelectionArguments& arguments) {
  const std::shared_ptr<const DataSelection> existing =
      DataSelection_FindExisting(caller, arguments);
  AnswerWithSelection(std::move(call),
                      existing ? *existing : *NewSelectionOfCell(caller, arguments));
}

std::string CheckDifferences(std::span<const std::string_view> selections) {
  constexpr int kFewestSelections = 2;
  int found = 0;
  for (size_t i = 0; i < selections.size(); ++i) {
    if (selections[i].empty()) continue;
    if (!FindSelection(selections[i])) {
      return StringPrintf("ERROR. Dataselection #%zu unknown", i + 1);
    }
    ++found;
  }
  if (found < kFewestSelections) {
    return StringPrintf("ERROR. At least %d DataSelections are required", kFewestSelections);
  }
  return "DEBUG. Fallout";
}

}  // namespace

void AnswerDataSelection(AsyncCall call, std::string_view select, std::string_view filter_1,
                         std::string_view filter_2, std::string_view server_override) {
  ++TheCallCounters().data_selection;
  if (select.empty()) {
    call.Answer(NullResult());
    return;
  }

  const CallingCell caller = GetCallingCell();
  SelectionArguments arguments{.server = ServerList_ChooseForCall(server_override, caller),
                               .select = std::string(select),
                               .filter_1 = std::string(filter_1),
                               .filter_2 = std::string(filter_2),
                               .server_override = std::string(server_override)};
  if (!arguments.server) {
    call.Answer(NullResult());
  } else if (auto existing = DataSelection_FindExisting(caller, arguments)) {
    AnswerWithSelection(std::move(call), *existing);
  } else if (!DataSelection::ReadsReferenceData(arguments.select)) {
    AnswerWithSelection(std::move(call), *NewSelectionOfCell(caller, arguments));
  } else {
    RefData_WhenCurrent(std::move(call),
                        [caller, arguments = std::move(arguments)](AsyncCall waited) {
                          AnswerWithSelectionOfCell(std::move(waited), caller, arguments);
                        });
  }
}

void AnswerValue(AsyncCall call, std::string_view selection, std::string_view field,
                 std::string_view index, std::string_view index_type) {
  ++TheCallCounters().get_value;
  const auto get_value = [&](const DataSelection& found) {
    found.GetValue(field, index_type, index, std::move(call));
  };
  if (selection.empty()) {
    call.Answer(NullResult());
  } else if (!UseSelection(selection, get_value)) {
    ExcelErrors_AddForCell("GetValue DataSelection (" + std::string(selection) + ") is unknown",
                           GetCallingCell());
    call.Answer(TextResult(kUnknownSelection));
  }
}

void AnswerBulkValue(AsyncCall call, std::string_view selection, std::string_view rows,
                     std::string_view columns) {
  ++TheCallCounters().bulk_array;
  const auto get_bulk_array = [&](const DataSelection& found) {
    found.GetBulkArray(rows, columns, std::move(call));
  };
  if (selection.empty()) {
    call.Answer(NullResult());
  } else if (!UseSelection(selection, get_bulk_array)) {
    call.Answer(TextResult(kUnknownSelection));
  }
}

void AnswerSelectionEdit(AsyncCall call, std::string_view command,
                         std::span<const std::string_view> selections) {
  if (command.empty()) {
    call.Answer(NullResult());
  } else if (EqualsNoCase(command, "differences")) {
    call.Answer(TextResult(CheckDifferences(selections)));
  } else {
    call.Answer(TextResult("ERROR. Unknown command keyword"));
  }
}

}  // namespace quorvanta
