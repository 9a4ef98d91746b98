#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/config/password.h"
#include "foundation/sync/shared_free_list.h"
#include "foundation/system/http_connection.h"
#include "protocol/diagnostics/unique_id.h"
#include "protocol/transport/zarn_lib_proxy.h"

namespace quorvanta {

// A node as the user configured it. The texts keep the bytes that the file or the page gave.
struct NodeSettings {
  std::string ip;  // A host, with or without a port, with or without "http://" or "https://".
  std::string user;
  Password pass;
  std::string uuid = UniqueId_AsString();
};

// The idle connections of a node, kept for its next pinboard exchanges. There is room for one from
// every worker, so nobody ever waits for a slot.
inline constexpr int kConnectionSlots = 32;
using ConnectionSlots = SharedFreeList<HttpConnection, kConnectionSlots>;

// One address of a data server, with all that is needed to talk to it. It never changes: an edit
// makes a new node, and the old one lives until its last exchange has ended. Any thread may use it.
class ServerNode {
 public:
  explicit ServerNode(NodeSettings settings);

  const NodeSettings& Settings() const { return settings_; }

  // Nothing when the address does not decode. AddressError is then the system's error code.
  const std::optional<HttpEndpoint>& Endpoint() const { return endpoint_; }
  DWORD AddressError() const { return address_error_; }

  // True for the first caller only, so that the error list has the bad address once.
  bool MarkAddressErrorReported() const { return !address_error_reported_.exchange(true); }

  // The whole line. Empty for a node without a user, or whose password cannot be read.
  const std::wstring& AuthorizationHeader() const { return authorization_header_; }

  // The road of SQL queries to this node. It leads nowhere when the address does not decode.
  const ZarnLibProxy& Proxy() const { return proxy_; }

  ConnectionSlots& Connections() const { return connections_; }

 private:
  const NodeSettings settings_;
  const std::wstring authorization_header_;
  std::optional<HttpEndpoint> endpoint_;
  DWORD address_error_ = ERROR_SUCCESS;
  mutable std::atomic<bool> address_error_reported_ = false;
  ZarnLibProxy proxy_;
  mutable ConnectionSlots connections_;
};

using NodeList = std::vector<std::shared_ptr<const ServerNode>>;

}  // namespace quorvanta
