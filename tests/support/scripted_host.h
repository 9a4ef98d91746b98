#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/transport/host/zarn_lib_host.h"
#include "tests/support/scripted_server.h"

namespace quorvanta::test {

// A host whose server expects exactly these requests, in this order, on one connection.
class ScriptedHost {
 public:
  struct Turn {
    std::string request;
    std::string reply;
  };

  explicit ScriptedHost(std::vector<Turn> turns)
      : server_({[script = std::move(turns)](Caller& caller) {
          caller.ReadThrough("ZARN");
          caller.ReadPacket();  // The login.
          for (const Turn& turn : script) {
            EXPECT_EQ(caller.ReadPacket(), turn.request);
            caller.Send(turn.reply);
          }
          EXPECT_EQ(caller.ReadUntilClosed(), "");
        }}) {}

  ZarnLibHost* Get() { return &host_; }
  ZarnLibHost* operator->() { return &host_; }

 private:
  ScriptedServer server_;
  ZarnLibHost host_{
      {.entries = {{.name = "127.0.0.1", .port = server_.Port()}}, .level = ProtocolLevel::Two}};
};

}  // namespace quorvanta::test
