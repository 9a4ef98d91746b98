// Which Windows user runs the program at the other end of a loopback connection. Loopback is
// shared by every user of the computer, so a server that is meant for one user asks this of
// every connection. Any thread may call.
#pragma once

#include <span>
#include <vector>

#include "foundation/system/socket.h"

namespace quorvanta {

enum class PeerOwner {
  ThisUser,    // The process runs as the user of this one.
  OtherUser,   // It runs as someone else.
  Unnamed,     // The system's table names no process for the connection.
  CannotOpen,  // The process is gone, or may not be asked.
  NotInTable,  // The system knows no such connection, or could not be asked.
};

// Looks the connected socket up in the system's table of TCP connections, from the peer's side.
PeerOwner FindPeerOwner(SOCKET socket);

// The same for many sockets, from one reading of the table: for connections that come together.
std::vector<PeerOwner> FindPeerOwners(std::span<const SOCKET> sockets);

// True when the add-in runs under Wine, which names no owner of loopback connections. Asked once.
bool RunsUnderWine();

}  // namespace quorvanta
