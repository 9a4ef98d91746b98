#pragma once

#include "foundation/system/win32.h"

namespace quorvanta::test {

// From now on the loaded add-in calls `replacement` in place of that function of a system library.
// The test's own calls are not touched.
void RedirectAddinImport(const wchar_t* library, const char* function, void* replacement);

// The same for any loaded module, such as the test itself.
void RedirectImport(HMODULE module, const wchar_t* library, const char* function,
                    void* replacement);

// The same, when the module imports that function and has not been redirected to `replacement`
// yet. False when it does not import it.
bool RedirectImportOnce(HMODULE module, const wchar_t* library, const char* function,
                        void* replacement);

}  // namespace quorvanta::test
