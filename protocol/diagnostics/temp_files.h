// Temporary files that say in their names how long they are needed. A folder may end with a
// backslash or not; an empty one is the current directory. Any thread may call.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quorvanta {

// A new name; no file is made. With a time-out of less than a second the file never expires.
std::wstring RSTempFile_MakeName(std::wstring_view folder, std::chrono::seconds timeout);

// Deletes the files in `folder` that have not been written for their time-out.
void RSTempFile_Cleanup(std::wstring_view folder);

}  // namespace quorvanta
