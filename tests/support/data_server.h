// A stand-in data server: a process of its own on a loopback port, alive as long as this object.
// It runs SQL and answers pinboards over a sample shop (see sample_shop.h), and with scripted
// replies it is a plain web host too. It needs the launcher that ./dev starts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/system/clock.h"
#include "tests/support/control_connection.h"

namespace quorvanta::test {

enum class Tls { None, Trusted, UnknownIssuer };

struct DataServerOptions {
  int products = 100;
  int customers = 20;
  std::string user;  // Empty lets everybody in. Anyone else is answered 401.
  std::string password;
  Tls tls = Tls::None;
  bool binary_pinboards = false;  // Packets in place of JSON.
  bool record_requests = true;    // False for a long run, which the record would outgrow.
};

struct RecordedRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // By lower-case name.
  std::string body;
  std::string sql;  // Empty unless the body is an SQL packet.
};

struct ScriptedReply {
  int status = 200;
  std::vector<std::string> headers;  // Whole lines without their line ends.
  std::string body;
  bool usual_body = false;          // In place of `body`, what the server would have sent.
  std::optional<size_t> cut_after;  // Closes the connection after so many bytes of the body.
  bool announce_length = true;      // Without a Content-Length, closing ends the body.
  bool drop = false;                // Closes the connection without a word.
  Milliseconds trickle{};           // Sends the body a byte at a time, each after this pause.
  size_t step_bytes = 0;            // Sends the body so many bytes at a time, each when let go.
};

// A request matches when its target or its SQL contains `match`, so an empty one matches all. Any
// thread may call. A command that fails throws std::runtime_error.
class DataServer {
 public:
  static constexpr int kAlways = -1;
  using Rows = std::vector<std::vector<std::string>>;

  explicit DataServer(const DataServerOptions& options = {});

  uint16_t Port() const { return port_; }
  std::string Host() const;                             // "127.0.0.1:port"
  std::string Url(std::string_view target = {}) const;  // With "http://" or "https://" in front.

  // Runs statements on the shop and gives the rows of the last, as UTF-8 texts. Null is empty.
  Rows Execute(std::string_view sql);

  // In the order of their arrival, the held ones included.
  std::vector<RecordedRequest> Requests(std::string_view match = {});
  int RequestCount(std::string_view match = {});

  void SetLatency(Milliseconds latency);

  // Matching requests get no answer until their hold is released. An empty `match` releases all.
  void Hold(std::string_view match = {});
  void Release(std::string_view match = {});

  // Answers the next `times` matching requests, whatever their password. The newest script wins.
  void Script(std::string_view match, const ScriptedReply& reply, int times = kAlways);
  void ClearScripts();

  // Lets the next piece of the newest script with `step_bytes` go. True once it has been sent;
  // false when the body has all gone or the client has left.
  bool Step();

  // Cuts all connections and refuses new ones, until Start listens on the same port again.
  void Stop();
  void Start();

 private:
  ControlConnection control_;
  bool tls_;
  uint16_t port_;
};

}  // namespace quorvanta::test
