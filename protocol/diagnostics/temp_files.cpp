#include "protocol/diagnostics/temp_files.h"

#include <atomic>
#include <cstdlib>

#include "foundation/system/clock.h"
#include "foundation/system/random.h"
#include "foundation/system/unique_handle.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

// What goes in front of a file's name.
std::wstring PrefixFor(std::wstring_view folder) {
  return std::wstring(folder) + (folder.empty() || folder.ends_with(L'\\') ? L"" : L"\\");
}

std::chrono::seconds TimeoutIn(std::wstring_view name) {
  const std::wstring_view digits = name.substr(name.find_last_not_of(L"0123456789") + 1);
  return std::chrono::seconds(LeadingInt(WideToUtf8(digits)));
}

}  // namespace

std::wstring RSTempFile_MakeName(std::wstring_view folder, std::chrono::seconds timeout) {
  static constinit std::atomic<int32_t> counter = 1;

  std::string name = StringPrintf("temp_%lu_%lu_%d_", GetCurrentThreadId(),
                                  GetTickCount() & INT32_MAX, RSRandom());
  if (folder.empty()) name += StringPrintf("%d_", std::rand());
  name += std::to_string(++counter);
  name += timeout.count() < 1 ? ".tmp" : ".tmo_" + std::to_string(timeout.count());
  return PrefixFor(folder) + WidenBytes(name);
}

void RSTempFile_Cleanup(std::wstring_view folder) {
  constexpr int kMaxExamined = 2000;
  const std::wstring prefix = PrefixFor(folder);
  WIN32_FIND_DATAW entry;
  const FindHandle search(FindFirstFileW((prefix + L"temp_*.tmo_*").c_str(), &entry));
  if (!search) return;

  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  int examined = 0;
  do {
    // One that is still in use stays for the next time.
    if (TicksOf(entry.ftLastWriteTime) <= TicksOf(now) - TimeoutIn(entry.cFileName)) {
      DeleteFileW((prefix + entry.cFileName).c_str());
    }
  } while (++examined < kMaxExamined && FindNextFileW(search.Get(), &entry));
}

}  // namespace quorvanta
