#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/system/clock.h"
#include "foundation/system/unique_handle.h"
#include "webui/http/web_response.h"

namespace quorvanta {

// What ends a connection that its peer does not end.
struct WebLimits {
  Milliseconds lifetime{510'000};
  Milliseconds between_requests{90'000};
  Milliseconds within_request{120'000};  // From one byte to the next.
  size_t request_bytes = 20'000'000;     // Of a head, and of a body.
  Milliseconds blocked_send{300'000};    // From the start of the connection.
};

// What all connections of one server share. It never changes.
struct WebService {
  WebRouter router;
  WebLimits limits;
  uint16_t port;
};

// One accepted connection, which serves request after request. Belongs to its own thread.
class WebConnection {
 public:
  // `socket` is non-blocking, so that no peer can hold the thread beyond the limits.
  WebConnection(SocketHandle socket, std::string peer, std::shared_ptr<const WebService> service);

  // Returns when the peer has closed or a limit is reached.
  void WebServer_ServeConnection();

 private:
  struct Abort {
    int code;
    const char* reason;
  };

  // Both are false when the connection is of no more use.
  bool Receive();
  bool AnswerCompleteRequests();

  std::optional<WebResponse> Route(const WebRequest& request) const;
  bool WebConnection_Send(const WebResponse& response);

  TickTime EndOfLife() const;
  TickTime EndOfSilence() const;
  std::optional<Abort> BrokenLimit() const;

  const SocketHandle socket_;
  const std::string peer_;
  const std::shared_ptr<const WebService> service_;
  const TickTime start_ = TickClock::now();
  TickTime last_data_ = start_;
  WebRequestReader reader_;
};

}  // namespace quorvanta
