#include "addin/config/config_file.h"

#include "addin/config/error_list.h"
#include "foundation/system/file.h"
#include "foundation/system/win32.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {

bool SaveConfigFile(const std::wstring& path, const JsonValue& contents) {
  const std::string text = ToJsonText(contents);
  if (ReplaceFileContents(path, text)) return true;
  ReportUnsavedFile(path);
  return false;
}

void ReportUnsavedFile(const std::wstring& path) {
  const DWORD error = GetLastError();
  ExcelErrors_Add(StringPrintf("Unable to save %s (error %lu)", WideToUtf8(path).c_str(), error));
}

}  // namespace quorvanta
