/*
 * Replaces four imports of a covered module with static functions that work on the one instance.
 * The table of connections is built from the system's table without owners, to which OwnerOf adds
 * a process id row by row. Tokens of chosen processes are marked when they are opened, and a later
 * question for their user gets a made-up one. Other requests go on to the system's functions,
 * whose addresses the constructor looks up. Settings shared between threads are either atomic or
 * guarded by the lock.
 */
#include "tests/support/stand_in_tcp_table.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "tests/support/addin_imports.h"

namespace quorvanta::test {
namespace {

// A user who is not the one of the test: S-1-5-21-1-2-3-1001.
struct OtherUser {
  TOKEN_USER user;
  SID sid;
  // SID has room for one sub-authority only, and readers find the others directly behind it. These
  // four must therefore follow `sid` without a gap: one and four make the count of five.
  DWORD more_sub_authorities[4];
};

void WriteOtherUser(OtherUser& other) {
  other = {};
  other.sid.Revision = SID_REVISION;
  other.sid.SubAuthorityCount = 5;
  other.sid.IdentifierAuthority = SECURITY_NT_AUTHORITY;
  other.sid.SubAuthority[0] = SECURITY_NT_NON_UNIQUE;
  const DWORD rest[] = {1, 2, 3, 1001};
  std::ranges::copy(rest, other.more_sub_authorities);
  // The pointer leads into the same block, so the structure has to be filled in where the caller
  // will read it. A copy made elsewhere and moved there would point back to the old place.
  other.user.User.Sid = &other.sid;
}

template <typename Function>
Function RealFunction(const wchar_t* library, const char* name) {
  // The library is never freed, so the address stays good for the life of the process.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(library), name)));
}

// The tables keep a port in network byte order in the low 16 bits. Port 8080 is 0x1F90 and stands
// there as 0x901F.
uint16_t PortOf(DWORD field) { return ntohs(static_cast<u_short>(field)); }

// Reads a plain table the way the system's functions are asked: size first.
template <typename Read>
std::vector<std::byte> ReadPlain(Read read) {
  std::vector<std::byte> bytes;
  ULONG size = 0;
  // Other programs open connections all the time, so it is read with room to spare.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The first call passes no buffer and learns the size. If 8000 bytes are needed, the next call
    // brings 8000 + 2000 + 4096 = 14096. An empty result means that reading failed, or that the
    // table outgrew the buffer each time.
    const ULONG result = read(bytes.empty() ? nullptr : bytes.data(), &size);
    if (result == NO_ERROR) return bytes;
    if (result != ERROR_INSUFFICIENT_BUFFER) break;
    size += size / 4 + 4096;
    bytes.resize(size);
  }
  return {};
}

// Writes the rows into the caller's table, or says how big it must be.
template <typename Table, typename Row>
DWORD Answer(const std::vector<Row>& rows, void* table, DWORD* size) {
  // Table declares an array of one row, so the size is counted from where the rows begin. Three
  // IPv4 rows of 24 bytes after a 4 byte count need 76 bytes, and no rows need just the count.
  const DWORD needed = static_cast<DWORD>(offsetof(Table, table) + sizeof(Row) * rows.size());
  if (!table || *size < needed) {
    *size = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  auto* const answer = static_cast<Table*>(table);
  answer->dwNumEntries = static_cast<DWORD>(rows.size());
  std::ranges::copy(rows, answer->table);
  return NO_ERROR;
}

}  // namespace

StandInTcpTable& StandInTcpTable::Installed() {
  static Immortal<StandInTcpTable> table;
  return *table;
}

StandInTcpTable::StandInTcpTable()
    : real_get_table_(
          RealFunction<decltype(&GetExtendedTcpTable)>(L"iphlpapi.dll", "GetExtendedTcpTable")),
      real_plain_table_(RealFunction<decltype(&GetTcpTable)>(L"iphlpapi.dll", "GetTcpTable")),
      real_plain_table6_(RealFunction<decltype(&GetTcp6Table)>(L"iphlpapi.dll", "GetTcp6Table")),
      real_open_token_(
          RealFunction<decltype(&OpenProcessToken)>(L"advapi32.dll", "OpenProcessToken")),
      real_token_facts_(
          RealFunction<decltype(&GetTokenInformation)>(L"advapi32.dll", "GetTokenInformation")),
      real_find_procedure_(
          RealFunction<decltype(&GetProcAddress)>(L"kernel32.dll", "GetProcAddress")) {}

void StandInTcpTable::Cover(HMODULE module) {
  // Whether the program runs under Wine is asked through GetProcAddress, so that import has to be
  // redirected along with the functions that answer differently.
  RedirectImportOnce(module, L"kernel32.dll", "GetProcAddress",
                     reinterpret_cast<void*>(FindProcedure));
  RedirectImportOnce(module, L"iphlpapi.dll", "GetExtendedTcpTable",
                     reinterpret_cast<void*>(GetTable));
  RedirectImportOnce(module, L"advapi32.dll", "OpenProcessToken",
                     reinterpret_cast<void*>(OpenToken));
  RedirectImportOnce(module, L"advapi32.dll", "GetTokenInformation",
                     reinterpret_cast<void*>(GetTokenFacts));
}

void StandInTcpTable::NameOwner(uint16_t port, std::optional<DWORD> process_id) {
  // Port and owner change under one lock, so that no reader pairs the new port with the old owner.
  const ExclusiveLock changing(lock_);
  port_ = port;
  owner_ = process_id;
}

void StandInTcpTable::ActAsWindows() { acts_as_windows_ = true; }

// Port 0 singles out no connection, and OwnerOf then does not look at the owner given here.
void StandInTcpTable::Restore() { NameOwner(0, GetCurrentProcessId()); }

void StandInTcpTable::RunAsOtherUser(DWORD process_id) {
  const ExclusiveLock changing(lock_);
  other_users_.insert(process_id);
}

std::optional<DWORD> StandInTcpTable::OwnerOf(uint16_t remote_port) const {
  const SharedLock reading(lock_);
  // After NameOwner(5000, 42), rows with remote port 5000 belong to process 42 and the rest to
  // this one. The test for 0 matters for rows without a remote end, such as listening sockets:
  // their port 0 would otherwise match, and they would get owner_, which is empty at first.
  if (port_ == 0 || remote_port != port_) return GetCurrentProcessId();
  return owner_;
}

DWORD WINAPI StandInTcpTable::GetTable(void* table, DWORD* size, BOOL sort, ULONG family,
                                       TCP_TABLE_CLASS table_class, ULONG reserved) {
  const StandInTcpTable& self = Installed();
  // Other kinds of table are passed on and not counted as readings.
  if (table_class != TCP_TABLE_OWNER_PID_ALL) {
    return self.real_get_table_(table, size, sort, family, table_class, reserved);
  }
  // Counts calls, in either mode, so a caller that asks for the size and then for the rows adds
  // two.
  ++Installed().readings_;
  if (!self.acts_as_windows_) {
    return self.real_get_table_(table, size, sort, family, table_class, reserved);
  }
  if (family == AF_INET) {
    const std::vector<std::byte> plain = ReadPlain([&](void* bytes, ULONG* length) {
      return self.real_plain_table_(static_cast<MIB_TCPTABLE*>(bytes), length, sort);
    });
    // Even a table without connections has its count, so no bytes at all can only mean that
    // reading failed.
    if (plain.empty()) return ERROR_NOT_SUPPORTED;
    const auto& rows = *reinterpret_cast<const MIB_TCPTABLE*>(plain.data());
    std::vector<MIB_TCPROW_OWNER_PID> owned;
    for (DWORD i = 0; i < rows.dwNumEntries; ++i) {
      const MIB_TCPROW& row = rows.table[i];
      if (const std::optional<DWORD> owner = self.OwnerOf(PortOf(row.dwRemotePort))) {
        // Follows the field order of MIB_TCPROW_OWNER_PID, with the state first and the owner
        // last. Ports stay in network byte order, as callers expect.
        owned.push_back({row.dwState, row.dwLocalAddr, row.dwLocalPort, row.dwRemoteAddr,
                         row.dwRemotePort, *owner});
      }
    }
    return Answer<MIB_TCPTABLE_OWNER_PID>(owned, table, size);
  }
  // Any family but AF_INET is answered with IPv6 rows. Rows are only left out and never moved, so
  // the order that `sort` asked for remains.
  const std::vector<std::byte> plain = ReadPlain([&](void* bytes, ULONG* length) {
    return self.real_plain_table6_(static_cast<MIB_TCP6TABLE*>(bytes), length, sort);
  });
  if (plain.empty()) return ERROR_NOT_SUPPORTED;
  const auto& rows = *reinterpret_cast<const MIB_TCP6TABLE*>(plain.data());
  std::vector<MIB_TCP6ROW_OWNER_PID> owned;
  for (DWORD i = 0; i < rows.dwNumEntries; ++i) {
    const MIB_TCP6ROW& row = rows.table[i];
    const std::optional<DWORD> owner = self.OwnerOf(PortOf(row.dwRemotePort));
    if (!owner) continue;
    // The IPv6 row with an owner has its fields in another order than the plain one, and holds
    // addresses as byte arrays, so it is filled field by field.
    MIB_TCP6ROW_OWNER_PID& copy = owned.emplace_back();
    std::memcpy(copy.ucLocalAddr, &row.LocalAddr, sizeof copy.ucLocalAddr);
    copy.dwLocalScopeId = row.dwLocalScopeId;
    copy.dwLocalPort = row.dwLocalPort;
    std::memcpy(copy.ucRemoteAddr, &row.RemoteAddr, sizeof copy.ucRemoteAddr);
    copy.dwRemoteScopeId = row.dwRemoteScopeId;
    copy.dwRemotePort = row.dwRemotePort;
    copy.dwState = row.State;
    copy.dwOwningPid = *owner;
  }
  return Answer<MIB_TCP6TABLE_OWNER_PID>(owned, table, size);
}

// Wine is told by a function of its own, which the system has not.
FARPROC WINAPI StandInTcpTable::FindProcedure(HMODULE module, const char* name) {
  // A value up to 0xFFFF is an ordinal and not a pointer to a name. It must be ruled out before
  // the text is read.
  const bool is_wine_sign =
      reinterpret_cast<uintptr_t>(name) > 0xFFFF && std::string_view(name) == "wine_get_version";
  if (is_wine_sign && Installed().acts_as_windows_) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return Installed().real_find_procedure_(module, name);
}

BOOL WINAPI StandInTcpTable::OpenToken(HANDLE process, DWORD access, HANDLE* token) {
  StandInTcpTable& self = Installed();
  if (!self.real_open_token_(process, access, token)) return FALSE;
  const ExclusiveLock changing(self.lock_);
  // A handle that was closed may come again, for a process of the test's own user.
  self.other_tokens_.erase(*token);
  // The mark is set when a token is opened, so RunAsOtherUser has no effect on tokens that were
  // opened before it.
  if (self.other_users_.contains(GetProcessId(process))) self.other_tokens_.insert(*token);
  return TRUE;
}

BOOL WINAPI StandInTcpTable::GetTokenFacts(HANDLE token, TOKEN_INFORMATION_CLASS kind, void* facts,
                                           DWORD size, DWORD* needed) {
  StandInTcpTable& self = Installed();
  bool other = false;
  {
    // The lock is let go before the system is asked.
    const SharedLock reading(self.lock_);
    other = kind == TokenUser && self.other_tokens_.contains(token);
  }
  if (!other) return self.real_token_facts_(token, kind, facts, size, needed);
  *needed = sizeof(OtherUser);
  // The size already covers the SID behind TOKEN_USER, so a caller that first asks with no buffer
  // learns how much to bring.
  if (!facts || size < sizeof(OtherUser)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  WriteOtherUser(*static_cast<OtherUser*>(facts));
  return TRUE;
}

}  // namespace quorvanta::test
