#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <set>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/system/socket.h"

// After the socket headers, or it leaves out what IPv6 needs.
#include <iphlpapi.h>

namespace quorvanta::test {

// Takes the place of the system's table of TCP connections with their owning processes, and of the
// reading of a process's user. Wine names no owner of a loopback connection, so the add-in reads no
// table there, and a test that would see its owner cases asks the stand-in to act as Windows: the
// add-in then takes itself to be on Windows, and is given a table built from the plain one, in
// which this process owns every connection, except that the connections to one port, seen from
// their other end, have the owner that the test names. There is one for the process, made at its
// first use. Any thread may call it.
class StandInTcpTable {
 public:
  static StandInTcpTable& Installed();

  // The module, such as the loaded add-in, calls the stand-in from now on. Only its own calls are
  // touched.
  void Cover(HMODULE module);

  // Modules that have not yet asked whether they run under Wine learn that they do not, and the
  // table is the stand-in's. Until then they are told the truth, and read Wine's own table.
  void ActAsWindows();

  // Who owns each connection to `port` from now on: a process, by its id, or 0 as Wine says; or
  // nobody, when the table leaves such connections out.
  void NameOwner(uint16_t port, std::optional<DWORD> process_id);

  // This process owns every connection again.
  void Restore();

  // The user of that process is from now on another than the user of this one.
  void RunAsOtherUser(DWORD process_id);

  // How often the table of connections with their owners has been read.
  int Readings() const { return readings_; }

 private:
  friend class Immortal<StandInTcpTable>;

  StandInTcpTable();
  static DWORD WINAPI GetTable(void* table, DWORD* size, BOOL sort, ULONG family,
                               TCP_TABLE_CLASS table_class, ULONG reserved);
  static FARPROC WINAPI FindProcedure(HMODULE module, const char* name);
  static BOOL WINAPI OpenToken(HANDLE process, DWORD access, HANDLE* token);
  static BOOL WINAPI GetTokenFacts(HANDLE token, TOKEN_INFORMATION_CLASS kind, void* facts,
                                   DWORD size, DWORD* needed);

  // The owner of a row whose other end is at `remote_port`; nothing to leave the row out.
  std::optional<DWORD> OwnerOf(uint16_t remote_port) const;

  // The system's own functions, which the stand-in itself calls.
  decltype(&GetExtendedTcpTable) real_get_table_;
  decltype(&GetTcpTable) real_plain_table_;
  decltype(&GetTcp6Table) real_plain_table6_;
  decltype(&OpenProcessToken) real_open_token_;
  decltype(&GetTokenInformation) real_token_facts_;
  decltype(&GetProcAddress) real_find_procedure_;
  std::atomic<bool> acts_as_windows_ = false;
  std::atomic<int> readings_ = 0;

  mutable SlimLock lock_;  // Guards all below.
  uint16_t port_ = 0;
  std::optional<DWORD> owner_;
  std::set<DWORD> other_users_;
  std::set<HANDLE> other_tokens_;
};

}  // namespace quorvanta::test
