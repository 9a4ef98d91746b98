/*
 * Redirects the add-in's calls of ShellExecuteExW to a function that records the file asked for
 * and starts nothing. The constructor does this, so a command's openings are caught only once
 * Installed has been called. OpenFromMenu therefore calls it before running the command, and then
 * looks for a new entry in the record.
 */
#include "tests/support/stand_in_shell.h"

#include <stdexcept>

#include "foundation/system/module.h"
#include "tests/support/addin_imports.h"
#include "tests/support/excel_thread.h"

namespace quorvanta::test {

StandInShell& StandInShell::Installed() {
  static Immortal<StandInShell> shell;
  return *shell;
}

StandInShell::StandInShell() {
  RedirectAddinImport(L"shell32.dll", "ShellExecuteExW", reinterpret_cast<void*>(Execute));
}

std::vector<std::wstring> StandInShell::Opened() {
  const SharedLock reading(lock_);
  return opened_;
}

void StandInShell::Refuse(bool refuses) {
  const ExclusiveLock changing(lock_);
  refuses_ = refuses;
}

BOOL WINAPI StandInShell::Execute(SHELLEXECUTEINFOW* request) {
  StandInShell& shell = Installed();
  const ExclusiveLock changing(shell.lock_);
  shell.opened_.push_back(request->lpFile);
  if (!shell.refuses_) return TRUE;
  request->hInstApp = reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC);
  SetLastError(ERROR_NO_ASSOCIATION);
  return FALSE;
}

std::wstring OpenFromMenu(const char* command) {
  StandInShell& shell = StandInShell::Installed();
  const HMODULE addin = GetModuleHandleW(BuiltXllPath().c_str());
  const auto run = addin ? FindExport<int()>(addin, command) : nullptr;
  if (!run) throw std::logic_error("The add-in is not loaded.");

  // The record also holds what earlier commands opened, so only a longer list shows that this one
  // opened something. Without the count, an old address could be returned as new.
  const size_t opened_before = shell.Opened().size();
  {
    const ExcelThread own_thread;
    run();
  }
  const std::vector<std::wstring> opened = shell.Opened();
  if (opened.size() == opened_before)
    throw std::runtime_error(std::string(command) + " opened nothing");
  return opened.back();
}

}  // namespace quorvanta::test
