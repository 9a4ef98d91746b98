// What the settings file and the profile files have in common.
#pragma once

#include <string>

#include "foundation/text/json.h"

namespace quorvanta {

// Replaces the file by `contents` as compact JSON. False, with the file as it was and a message in
// the error list, when it could not be written.
[[nodiscard]] bool SaveConfigFile(const std::wstring& path, const JsonValue& contents);

// Tells the user that the file was not written, for the reason in GetLastError.
void ReportUnsavedFile(const std::wstring& path);

}  // namespace quorvanta
