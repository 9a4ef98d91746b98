#include "foundation/system/socket_owner.h"

#include <iphlpapi.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/system/unique_handle.h"

namespace quorvanta {
namespace {

// The table may grow between asking its size and reading it, so it is asked for with room to spare.
constexpr int kTableAttempts = 8;
constexpr DWORD kSpareRows = 64;

// The two ends of a connection as the system's table shows them: addresses and ports in network
// order, the port in the low 16 bits of a 32-bit field.
struct Ends {
  sockaddr_storage local{};
  sockaddr_storage remote{};
};

std::optional<Ends> EndsOf(SOCKET socket) {
  Ends ends;
  int size = sizeof ends.local;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&ends.local), &size) != 0) return {};
  size = sizeof ends.remote;
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&ends.remote), &size) != 0) return {};
  if (ends.local.ss_family != ends.remote.ss_family) return {};
  return ends;
}

size_t UsedBytes(ULONG family, const std::vector<std::byte>& table) {
  const DWORD rows = *reinterpret_cast<const DWORD*>(table.data());
  if (family == AF_INET) {
    return offsetof(MIB_TCPTABLE_OWNER_PID, table) + rows * sizeof(MIB_TCPROW_OWNER_PID);
  }
  return offsetof(MIB_TCP6TABLE_OWNER_PID, table) + rows * sizeof(MIB_TCP6ROW_OWNER_PID);
}

// How large the last reading of a family's table was. Nothing else of a reading is kept, since the
// table is as large as all the connections of the computer.
std::atomic<DWORD>& LastSize(ULONG family) {
  static std::atomic<DWORD> ipv4 = 0;
  static std::atomic<DWORD> ipv6 = 0;
  return family == AF_INET ? ipv4 : ipv6;
}

// Each call reads the whole table, so the first is made with room for as much as the last reading
// needed, and mostly the one call is enough. Empty when it cannot be read.
std::vector<std::byte> ReadTable(ULONG family) {
  const DWORD last_size = LastSize(family);
  DWORD size = last_size + last_size / 4 + kSpareRows * sizeof(MIB_TCP6ROW_OWNER_PID);
  std::vector<std::byte> table(size);
  for (int attempt = 0; attempt < kTableAttempts; ++attempt) {
    const DWORD result =
        GetExtendedTcpTable(table.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_ALL, 0);
    if (result == NO_ERROR) {
      table.resize(UsedBytes(family, table));
      LastSize(family) = static_cast<DWORD>(table.size());
      return table;
    }
    if (result != ERROR_INSUFFICIENT_BUFFER) break;
    size += size / 4 + kSpareRows * sizeof(MIB_TCP6ROW_OWNER_PID);
    table.resize(size);
  }
  return {};
}

bool PortIs(DWORD field, USHORT port) { return static_cast<USHORT>(field) == port; }

// The row whose local end is the peer's and whose remote end is ours.
bool IsRowOf(const MIB_TCPROW_OWNER_PID& row, const sockaddr_in& ours, const sockaddr_in& peer) {
  return row.dwLocalAddr == peer.sin_addr.s_addr && PortIs(row.dwLocalPort, peer.sin_port) &&
         row.dwRemoteAddr == ours.sin_addr.s_addr && PortIs(row.dwRemotePort, ours.sin_port);
}

bool IsRowOf(const MIB_TCP6ROW_OWNER_PID& row, const sockaddr_in6& ours, const sockaddr_in6& peer) {
  return std::memcmp(row.ucLocalAddr, &peer.sin6_addr, sizeof row.ucLocalAddr) == 0 &&
         PortIs(row.dwLocalPort, peer.sin6_port) &&
         std::memcmp(row.ucRemoteAddr, &ours.sin6_addr, sizeof row.ucRemoteAddr) == 0 &&
         PortIs(row.dwRemotePort, ours.sin6_port);
}

// The owning process of each connection of one family, found in one reading of its table; nothing
// for those that are not there.
template <typename Table, typename Address>
void FindOwners(ULONG family, const std::vector<std::optional<Ends>>& connections,
                std::vector<std::optional<DWORD>>& owners) {
  const std::vector<std::byte> bytes = ReadTable(family);
  if (bytes.empty()) return;
  const auto& table = *reinterpret_cast<const Table*>(bytes.data());
  for (size_t i = 0; i < connections.size(); ++i) {
    if (!connections[i] || connections[i]->local.ss_family != static_cast<int>(family)) continue;
    const auto& ours = reinterpret_cast<const Address&>(connections[i]->local);
    const auto& peer = reinterpret_cast<const Address&>(connections[i]->remote);
    for (DWORD row = 0; row < table.dwNumEntries; ++row) {
      if (IsRowOf(table.table[row], ours, peer)) {
        owners[i] = table.table[row].dwOwningPid;
        break;
      }
    }
  }
}

// The user of a process's token, as a security identifier. Empty when it cannot be read.
std::vector<std::byte> UserOf(HANDLE process) {
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token)) return {};
  const KernelHandle token(raw_token);
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<std::byte> user(size);
  if (user.empty() || !GetTokenInformation(token.Get(), TokenUser, user.data(), size, &size)) {
    return {};
  }
  return user;
}

bool SameUser(const std::vector<std::byte>& one, const std::vector<std::byte>& other) {
  return !one.empty() && !other.empty() &&
         EqualSid(reinterpret_cast<const TOKEN_USER*>(one.data())->User.Sid,
                  reinterpret_cast<const TOKEN_USER*>(other.data())->User.Sid);
}

PeerOwner OwnerOf(DWORD process_id, const std::vector<std::byte>& this_user) {
  const KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return PeerOwner::CannotOpen;
  const std::vector<std::byte> peer = UserOf(process.Get());
  if (peer.empty()) return PeerOwner::CannotOpen;
  return SameUser(peer, this_user) ? PeerOwner::ThisUser : PeerOwner::OtherUser;
}

}  // namespace

PeerOwner FindPeerOwner(SOCKET socket) { return FindPeerOwners({&socket, 1}).front(); }

std::vector<PeerOwner> FindPeerOwners(std::span<const SOCKET> sockets) {
  std::vector<std::optional<Ends>> ends;
  for (const SOCKET socket : sockets) ends.push_back(EndsOf(socket));
  const auto has_family = [&ends](int family) {
    return std::ranges::any_of(ends, [family](const std::optional<Ends>& connection) {
      return connection && connection->local.ss_family == family;
    });
  };
  std::vector<std::optional<DWORD>> process_ids(sockets.size());
  if (has_family(AF_INET)) {
    FindOwners<MIB_TCPTABLE_OWNER_PID, sockaddr_in>(AF_INET, ends, process_ids);
  }
  if (has_family(AF_INET6)) {
    FindOwners<MIB_TCP6TABLE_OWNER_PID, sockaddr_in6>(AF_INET6, ends, process_ids);
  }

  // A process that holds several of the connections is asked once.
  std::vector<std::byte> this_user;
  std::vector<std::pair<DWORD, PeerOwner>> asked;
  const auto owner_of = [&](DWORD process_id) {
    for (const auto& [known, owner] : asked) {
      if (known == process_id) return owner;
    }
    if (this_user.empty()) this_user = UserOf(GetCurrentProcess());
    return asked.emplace_back(process_id, OwnerOf(process_id, this_user)).second;
  };
  std::vector<PeerOwner> owners;
  for (const std::optional<DWORD>& process_id : process_ids) {
    if (!process_id) {
      owners.push_back(PeerOwner::NotInTable);
    } else if (*process_id == 0) {
      owners.push_back(PeerOwner::Unnamed);
    } else {
      owners.push_back(owner_of(*process_id));
    }
  }
  return owners;
}

bool RunsUnderWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

}  // namespace quorvanta
