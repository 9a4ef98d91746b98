// The TCP host: a road that the add-in never takes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/socket.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/schema/dmeg_handler.h"
#include "protocol/schema/table_def.h"
#include "protocol/transport/host/host_settings.h"
#include "protocol/transport/host/host_trace.h"

namespace quorvanta {

// How far a table's data has come on its way into a cache file.
enum class TableState { NotFetched, FetchFailed, Cached };

// A data server that is reached directly: one TCP connection, opened and logged in on first use and
// kept, and what is known of the server's tables. Any thread may call. Exchanges take turns.
//
//   ZarnLibHost host({.entries = {{.name = "till-1", .port = 8190}}});
//   ZarnLibClient client(&host);
class ZarnLibHost {
 public:
  explicit ZarnLibHost(HostSettings settings);

  // Sends the client's request, scrambled in place when there is a key. False when it could not be
  // sent or the reply was too long in coming. Whenever a reply is missing or not whole, the client
  // holds none and `result` tells of an error. A query that a grid has answered is false without an
  // error. `result` and `options` may be null.
  bool Transact(ZarnLibClient& client, ZarnLibRequestResult* result,
                const ZarnLibTransactOptions* options);

  // The same, written down in the trace file from the first time that the client or the host asks.
  bool TransactTraced(ZarnLibClient& client, ZarnLibRequestResult* result,
                      const ZarnLibTransactOptions* options);

  // The security record. Without one, all of these are empty.
  std::optional<std::string_view> GetLoginText1() const;
  std::string_view GetLoginText2() const;
  std::string_view GetLoginText3() const;
  std::string_view GetLoginText20() const;
  const Fixed32* GetPreLoginBlock(size_t index) const;  // Null behind the last.

  // Tables, by their names in any case. A new definition takes the place of the one before.
  std::shared_ptr<const ZarnLibTableDef> FindTableDef(std::string_view name) const;
  friend void ZarnLibList_Push(ZarnLibHost& host, ZarnLibTableDef table);

  // Setting a table's id also makes it NotFetched. Only a table with an id has a state to set.
  void SetTableId(std::string_view name, const Fixed32& id);
  std::optional<Fixed32> FindTableId(std::string_view name) const;
  void SetTableState(std::string_view name, TableState state);
  TableState StateOfTable(std::string_view name) const;

  // Null until an exchange has gone to a folder of definitions.
  const ZarnLibDmegHandler* DefinitionHandler() const;

 private:
  struct TableIdEntry {
    Fixed32 id{};
    TableState state = TableState::NotFetched;
  };

  // The flow ids under which one user of Connect reports its failures.
  struct ConnectFlows {
    uint32_t no_socket, refused, wait_failed, too_slow;
  };

  struct Patience {
    std::optional<Milliseconds> silence;  // Nothing is the host's own limit.
    TickTime deadline;
  };

  enum class Receipt { Whole, TimedOut, Closed, Failed };
  enum class Ending { Answered, Rejected, TimedOut, HeaderFailed, BrokenOff };

  bool HasKey() const { return settings_.security && !settings_.security->key.empty(); }
  void ScrambleIfKeyed(ZarnLibClient& client) const;

  // The carriers. The grid gives nothing when it leaves the request to the others.
  std::optional<bool> AskGrid(ByteSpan request, ZarnLibRequestResult& result,
                              const ZarnLibTransactOptions& options);
  ZarnLibDmegHandler& HandlerFor(const HostEntry& entry, uint32_t endpoint_id);
  bool ExchangeOverTcp(ZarnLibClient& client, ZarnLibRequestResult& result, bool want_reply);

  // All that follows runs under `exchange_lock_`.
  bool Deliver(ZarnLibClient& client, ZarnLibRequestResult& result);
  Ending ReadReply(ZarnLibClient& client, ZarnLibRequestResult& result);
  std::optional<Ending> ReadRecord(ZarnLibClient& client, const Patience& patience);

  // The open connection, or a new one that is greeted and logged in.
  std::optional<SOCKET> GetSocketTcp(ZarnLibRequestResult& result);
  void Negotiate();
  SocketHandle NewSocket(const ConnectFlows& flows);
  int Connect(SOCKET socket, size_t entry, const ConnectFlows& flows);  // 0, or the socket error.
  std::optional<sockaddr_in> GetSockAddr(size_t entry);

  bool LogIn(SOCKET socket);
  ZarnLibClient LoginPacket() const;
  void AddSecurityFields(ZarnLibClient& login) const;
  void AddPreLoginBlocks(ZarnLibClient& packet) const;

  // True when all of it has gone. The trace gets the count, never the bytes.
  bool Send(SOCKET socket, ByteSpan bytes);

  // Receives until the client's reply has that length.
  Receipt Recv(SOCKET socket, ZarnLibClient& client, size_t length, const Patience& patience);

  const HostSettings settings_;
  HostTrace trace_;

  SlimLock exchange_lock_;
  SocketHandle socket_;  // Always between two records.
  ProtocolLevel level_ = ProtocolLevel::Unknown;
  std::vector<std::optional<sockaddr_in>> addresses_;  // One for each entry.

  mutable SlimLock tables_lock_;
  std::map<std::string, std::shared_ptr<const ZarnLibTableDef>> table_defs_;  // By lower-case name.
  std::map<std::string, TableIdEntry> table_ids_;                             // These too.
  std::unique_ptr<ZarnLibDmegHandler> definition_handler_;
};

}  // namespace quorvanta
