#pragma once

#include "addin/excel/xloper.h"

namespace quorvanta {

// Tells Excel of the commands, the menu, the worksheet functions and the events. What Excel refuses
// stays unregistered, and the rest goes on.
void RegisterWithExcel(const XLOPER12& addin_path);

}  // namespace quorvanta
