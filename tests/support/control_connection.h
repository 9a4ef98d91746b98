#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/unique_handle.h"
#include "foundation/text/json.h"

namespace quorvanta::test {

// The line to one process of the launcher that ./dev starts (see data_server/control.py). Any
// thread may call. Whatever fails throws std::runtime_error.
class ControlConnection {
 public:
  using MemberWriter = std::function<void(JsonWriter&)>;

  struct Answer {
    const JsonValue& Result() const { return document["result"]; }

    JsonDocument document;
    std::string payload;
  };

  ControlConnection();

  Answer Call(std::string_view command, const MemberWriter& write_members = {},
              std::string_view payload = {});

 private:
  void Send(std::string_view bytes);
  std::string Receive(size_t size);

  SlimLock lock_;
  SocketHandle socket_;
};

}  // namespace quorvanta::test
