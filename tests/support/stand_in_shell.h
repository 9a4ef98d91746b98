#pragma once

#include <string>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/system/win32.h"

#include <shellapi.h>

namespace quorvanta::test {

// Takes the place of ShellExecuteExW in the loaded add-in, so that no browser starts, and keeps the
// addresses that it was to open. There is one for the process, made at its first use, which the
// loaded add-in calls from then on. Any thread may call it.
class StandInShell {
 public:
  static StandInShell& Installed();

  // In order.
  std::vector<std::wstring> Opened();

  // The shell refuses from now on, or opens again; it keeps the addresses either way. It refuses as
  // Windows does where no program opens web addresses: SE_ERR_NOASSOC, and the last error
  // ERROR_NO_ASSOCIATION.
  void Refuse(bool refuses);

 private:
  friend class Immortal<StandInShell>;

  StandInShell();
  static BOOL WINAPI Execute(SHELLEXECUTEINFOW* request);

  SlimLock lock_;  // Guards all below.
  std::vector<std::wstring> opened_;
  bool refuses_ = false;
};

// Runs a command of the loaded add-in's menu on this thread, as Excel does, and gives the address
// that the command opened in the browser: the page, with its ticket. Throws when it opened none.
std::wstring OpenFromMenu(const char* command);

}  // namespace quorvanta::test
