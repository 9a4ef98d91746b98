#include <gmock/gmock.h>

#include <thread>

#include "foundation/system/unique_handle.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/pipe_road.h"
#include "protocol/transport/zarn_lib_proxy.h"
#include "tests/support/data_server.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

using testing::HasSubstr;

constexpr char kQuery[] = "'SQL1' 13000000 't' 13 08 'select 1'";

ZarnLibClient ClientWithQuery() {
  ZarnLibClient client;
  client.AttachTxBuffer(AsBytes(Wire(kQuery)), Attach::Copy);
  client.Route().endpoint_id = 9;
  return client;
}

ZarnLibProxy ProxyFor(const DataServer& server, bool https) {
  return {.kind = ProxyKind::HttpPost, .host = "127.0.0.1", .port = server.Port(), .https = https};
}

TEST(ProxyRoad, PostsTheRequestOverHttpAndTls) {
  for (const Tls tls : {Tls::None, Tls::Trusted}) {
    DataServer server({.user = "ann", .password = "pw", .tls = tls});
    ZarnLibProxy proxy = ProxyFor(server, tls != Tls::None);
    proxy.header_lines = {"X-Till: 1", "Authorization: basic YW5uOnB3\r\n", "X-Till: 2\r\n"};
    ZarnLibClient client = ClientWithQuery();
    client.Route().proxy = &proxy;

    ZarnLibRequestResult result;
    ASSERT_EQ(client.Transact(&result), 200);
    EXPECT_EQ(result.http_status, 200);
    EXPECT_THAT(result.response_headers, HasSubstr(L"\r\nContent-Length: "));
    ZarnLibClient column;
    EXPECT_TRUE(client.AttachTxBuffer("DATC", 0, column, Attach::Reference));

    RecordedRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/OpenApi2/Proxyb/SQL1");
    EXPECT_EQ(request.body, Wire(kQuery));
    EXPECT_EQ(request.headers["content-type"], "application/vnd.quorvanta.zarn");
    EXPECT_EQ(request.headers["accept"], "application/vnd.quorvanta.zarn");
    EXPECT_EQ(request.headers["user-agent"], "Quorvanta QueryExchangeServerDescriptor");
    EXPECT_EQ(request.headers["x-till"], "2");
  }
}

TEST(ProxyRoad, SendsNothingToAServerThatIsNotTrusted) {
  DataServer server({.tls = Tls::UnknownIssuer});
  ZarnLibClient client = ClientWithQuery();
  EXPECT_EQ(ProxyFor(server, true).Transact(client, nullptr, nullptr), 0);
  EXPECT_EQ(server.RequestCount(), 0);
}

TEST(ProxyRoad, HandsOverTheBodyWhateverTheStatus) {
  DataServer server;
  const std::string body = std::string(120'000, 'x') + "end";
  server.Script("", {.status = 500, .body = body});
  ZarnLibClient client = ClientWithQuery();
  EXPECT_EQ(ProxyFor(server, false).Transact(client, nullptr, nullptr), 500);
  EXPECT_TRUE(AsText(client.GetRxBuffer()) == body);
}

// A real named pipe that takes one packet, sends `reply` and hangs up.
class PipePeer {
 public:
  PipePeer(const std::string& name, const std::string& reply)
      : pipe_(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr)),
        thread_([this, reply] { Serve(reply); }) {}

  std::string Request() {
    thread_.join();
    return request_;
  }

 private:
  void Serve(const std::string& reply) {
    ConnectNamedPipe(pipe_.Get(), nullptr);
    char piece[4096];
    DWORD count = 0;
    while (LengthWordOf(AsBytes(request_)) != request_.size() &&
           ReadFile(pipe_.Get(), piece, sizeof piece, &count, nullptr)) {
      request_.append(piece, count);
    }
    WriteFile(pipe_.Get(), reply.data(), static_cast<DWORD>(reply.size()), &count, nullptr);
    FlushFileBuffers(pipe_.Get());
    pipe_.Reset();
  }

  FileHandle pipe_;
  std::string request_;
  std::jthread thread_;
};

std::string OwnPipeName() { return R"(\\.\pipe\till)" + std::to_string(GetCurrentProcessId()); }

TEST(PipeRoad, CarriesLargePacketsThroughTheCallersPipe) {
  const std::string filler(100'000, 'A');
  const std::string reply = WirePacket("ARAY", filler);
  for (const bool preferred : {true, false}) {
    PipePeer peer(OwnPipeName(), reply);
    ZarnLibClient client = ClientWithQuery();
    client.AddRaw(AsBytes(filler));
    const ZarnLibTransactOptions options{.pipe_name = OwnPipeName(), .prefer_pipe = preferred};
    EXPECT_EQ(client.Transact(nullptr, &options), 1);
    EXPECT_TRUE(peer.Request() ==
                WirePacket("PVRB", Wire("'E' 6e 09000000 '+'") +
                                       std::string(AsText(client.GetTxBuffer()))));
    EXPECT_TRUE(AsText(client.GetRxBuffer()) == reply);
  }
}

TEST(PipeRoad, KeepsWhatArrivedOfTheServicesBrokenReply) {
  const std::string reply = Wire("'ARAY' f0ffffff 'B' 01");
  PipePeer peer(R"(\\.\pipe\QuorvantaQueryExchange)", reply);
  ZarnLibClient client = ClientWithQuery();
  client.AdoptRxBuffer("an earlier reply");
  const ZarnLibTransactOptions options{.may_use_service_pipe = true};
  EXPECT_EQ(client.Transact(nullptr, &options), 1);
  EXPECT_EQ(peer.Request(), Wire("'QERQ' 22000000 'E' 6b 09000000 '+'") + Wire(kQuery));
  EXPECT_EQ(AsText(client.GetRxBuffer()), reply);
}

TEST(PipeRoad, GivesUpOnAPeerThatNeitherReadsNorAnswers) {
  const FileHandle peer(
      CreateNamedPipeA(OwnPipeName().c_str(), PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr));
  ZarnLibClient client = ClientWithQuery();
  client.AddRaw(AsBytes(std::string(100'000, 'A')));
  client.AdoptRxBuffer("an earlier reply");
  ExchangeThroughCallersPipe(client, OwnPipeName(), Milliseconds(50));
  EXPECT_EQ(AsText(client.GetRxBuffer()), "");
}

TEST(Transact, TakesTheFirstRoadThatIsOpen) {
  ZarnLibClient client = ClientWithQuery();
  ZarnLibRequestResult result;
  ZarnLibTransactOptions options{.prefer_pipe = true};
  EXPECT_EQ(client.Transact(&result, &options), 0);
  EXPECT_EQ(result.status, ZarnLibRequestResult::kNoTransport);

  options.SetPipeName(OwnPipeName());
  ZarnLibProxy proxy{.kind = ProxyKind::Function};
  client.Route().proxy = &proxy;
  EXPECT_EQ(client.Transact(nullptr, &options), 0);
  proxy.exchange = [](auto&&...) { return 7; };
  EXPECT_EQ(client.Transact(nullptr, &options), 7);
  EXPECT_EQ(client.GetRxLength(), 0u);

  client.Route().proxy = nullptr;
  EXPECT_EQ(client.Transact(nullptr, &options), 1);
  EXPECT_EQ(AsText(client.GetRxBuffer()), "QERR");
}

}  // namespace
}  // namespace quorvanta::test
