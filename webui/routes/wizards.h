// The routes of the two wizard pages. They run on connection threads.
#pragma once

#include <string>
#include <string_view>

namespace quorvanta {

// {"data":{...}} with the active cell and its formula, or {"errormessage":...} without a wizard.
std::string PinboardWizard_ToJson();

// Takes a whole "formula", or else a "pinboard" with "p1" to "p6" to build one from. With "close"
// the wizard then ends, and the formula goes into the cell. The status is 400 even when all went
// well, which pages have come to expect.
int PinboardWizard_SetFromJson(std::string_view body);

// {"data":{...}} with the sheet's name and first rows, or {"errormessage":...} without a wizard.
std::string UploadWizard_ToJson();

}  // namespace quorvanta
