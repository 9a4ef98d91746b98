#pragma once

namespace quorvanta::test {

// From now on the loaded add-in calls `replacement` in place of that function of a system library.
// The test's own calls are not touched.
void RedirectAddinImport(const wchar_t* library, const char* function, void* replacement);

}  // namespace quorvanta::test
