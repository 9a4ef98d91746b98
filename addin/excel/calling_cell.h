#pragma once

#include <string>

namespace quorvanta {

// Where the formula that is being calculated stands. Both are empty when no cell is calling.
struct CallingCell {
  std::string sheet;  // "[Book1]Sheet1", in UTF-8, since ANSI would make some names alike.
  std::string cell;   // "R5C2"
};

// Asks Excel, so it must run inside the worksheet function, on the thread that Excel called.
CallingCell GetCallingCell();

}  // namespace quorvanta
