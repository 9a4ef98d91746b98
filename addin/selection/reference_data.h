// The definitions of selections that are not built in: a JSON file that is downloaded from the
// update host into the data folder. Any thread may call these, and waits while another reloads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "addin/selection/selection_definition.h"

namespace quorvanta {

// Downloads the file and reads it, unless that was done less than 30 seconds ago. Whatever fails,
// the last good definitions stay in force.
void RefData_Refresh();

// Replaces the file at `path` by the update host's. False, with the file as it was, when no JSON
// could be had or saved.
bool RefData_DownloadDataSelection(const std::wstring& path);

// The definition that is named by the most leading words of `select`.
std::optional<SelectionDefinition> RefData_FindDefinition(std::string_view select);

}  // namespace quorvanta
