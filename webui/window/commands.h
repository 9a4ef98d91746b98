// What the items of the add-in's menu do. Excel's thread only, inside a command. Those with a
// dialog return when it has ended.
#pragma once

namespace quorvanta {

// In the default browser.
void OpenConfigurationPage();
void OpenLogPage();

// Lets the user choose the active server, and then has Excel calculate.
void SwitchServer();

// Enters the formula that the user settles on into the active cell.
void RunPinboardWizard();

void RunUploadWizard();

}  // namespace quorvanta
