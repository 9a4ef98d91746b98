// The definitions of selections that are not built in: a JSON file that is downloaded from the
// update host into the data folder, and read into one document. The download runs on a thread of
// its own, and a call that needs the definitions while it runs waits for it on another, for 10 s
// at most. Any thread may call these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "addin/excel/async_call.h"
#include "addin/selection/selection_definition.h"

namespace quorvanta {

// Reads the file that the last download saved, so that the definitions stand while the first
// download of this run is on its way.
void RefData_LoadSavedFile();

// Hands the call to `answer` once the definitions are as current as they will be for it: at once,
// on this thread, when no reload is due or running. Else it starts the reload when one is due, and
// hands it over on another thread when the reload ends, or after 10 s with the definitions as they
// stand. A call whose calculation ends before is dropped, unanswered.
void RefData_WhenCurrent(AsyncCall call, std::function<void(AsyncCall)> answer);

// Downloads the file and reads it again. Whatever fails, the last good definitions stay in force.
// Blocks; runs on the reload's thread.
void RefData_Refresh();

// Replaces the file at `path` by the update host's. False, with the file as it was, when no JSON
// could be had or saved.
bool RefData_DownloadDataSelection(const std::wstring& path);

// The definition that is named by the most leading words of `select`.
std::optional<SelectionDefinition> RefData_FindDefinition(std::string_view select);

}  // namespace quorvanta
