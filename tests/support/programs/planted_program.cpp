// Stands in for a program that somebody has put where a system command of the same name might be
// looked for. If it ever runs, it leaves a file beside itself that says so.

#include "foundation/system/file.h"
#include "foundation/system/module.h"

int main() {
  using namespace quorvanta;
  return ReplaceFileContents(ModulePath(nullptr) + L".ran", "") ? EXIT_SUCCESS : EXIT_FAILURE;
}
