#include <gmock/gmock.h>

#include <atomic>

#include "foundation/system/file.h"
#include "foundation/system/module.h"
#include "protocol/diagnostics/flow_record.h"
#include "protocol/transport/host/zarn_lib_host.h"
#include "tests/support/addin_imports.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waiting.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

using namespace testing;
using Result = ZarnLibRequestResult;

constexpr wchar_t kTraceFile[] = L"zarnclienttrace.txt";
const std::string kRequest = WirePacket("SQL1", Wire("'t' 13 08 'select 1'"));
const std::string kReply = WirePacket("PINR", Wire("'E' 01 2a000000"));

HostEntry Loopback(uint16_t port) { return {.name = "127.0.0.1", .port = port}; }

HostSettings At(const ScriptedServer& server) {
  return {.entries = {Loopback(server.Port())}, .level = ProtocolLevel::Two};
}

// One request, sent at once.
struct Exchange {
  explicit Exchange(ZarnLibHost& host, const std::string& request = kRequest,
                    const ZarnLibTransactOptions& options = {})
      : client(&host) {
    client.AttachTxBuffer(AsBytes(request), Attach::Copy);
    outcome = client.Transact(&result, &options);
  }

  std::string_view Reply() const { return AsText(client.GetRxBuffer()); }

  ZarnLibClient client;
  Result result;
  int outcome;
};

void TakeLogin(Caller& caller) {
  EXPECT_EQ(caller.Read(4), "ZARN");
  EXPECT_THAT(caller.ReadPacket(), StartsWith("LGIN"));
}

void TakeLoginAndRequest(Caller& caller) {
  TakeLogin(caller);
  EXPECT_EQ(caller.ReadPacket(), kRequest);
}

void Answer(Caller& caller) {
  TakeLoginAndRequest(caller);
  caller.Send(kReply);
}

std::string ProcessAndLevel(int level) {
  return Wire("'E' 07") + WireWord(GetCurrentProcessId()) + Wire("'E' 08") + WireWord(level);
}

// As a server does it.
std::string Unscrambled(const std::string& packet, const std::string& key, int key_number) {
  const size_t seed = static_cast<uint8_t>(packet.at(10)) | static_cast<uint8_t>(packet[11]) << 8;
  const std::string body = packet.substr(16);
  EXPECT_EQ(packet, WirePacket("SCRB", WireWord(seed << 16 | key_number) + WireWord(0) + body));
  std::string plain(body.size(), '\0');
  for (size_t at = 0; at < body.size(); ++at) {
    plain[(seed + at) % body.size()] = static_cast<char>(body[at] - key[(seed + at) % key.size()]);
  }
  return WirePacket(plain.substr(0, 4), plain.substr(4));
}

TEST(HostRoad, AsksForTheLevelAndGreetsAccordingly) {
  for (const std::string answer : {"ZARC", "ZARN", "ZA", ""}) {
    const bool three = answer == "ZARC";
    const auto probe = [&](Caller& caller) {
      EXPECT_EQ(caller.Read(4), "ZAR?");
      caller.Trickle(answer);
      EXPECT_EQ(caller.ReadUntilClosed(), "");
    };
    const auto session = [&](Caller& caller) {
      EXPECT_EQ(caller.Read(three ? 8 : 4), Wire(three ? "'ZARC' 01000000" : "'ZARN'"));
      EXPECT_EQ(caller.ReadPacket(), WirePacket("LGIN", ProcessAndLevel(three ? 3 : 2)));
      while (caller.ReadPacket() == kRequest) caller.Send(kReply);
    };
    const ScriptedServer server({probe, session});
    const Milliseconds patience = answer.size() < 4 ? Milliseconds(100) : kPatience;
    ZarnLibHost host({.entries = {Loopback(server.Port())}, .limits = {.probe_answer = patience}});
    EXPECT_EQ(Exchange(host).Reply(), kReply);
    EXPECT_EQ(Exchange(host).Reply(), kReply);
  }
}

TEST(HostRoad, LogsInAndScramblesWithTheSecurityRecord) {
  const std::string key = "k\xf0y";
  const std::string block = Wire("'8' 16 07") + std::string(31, '\0');
  const ScriptedServer server({[&](Caller& caller) {
    EXPECT_EQ(caller.Read(8), Wire("'ZARC' 01000000"));
    EXPECT_EQ(caller.ReadPacket(), WirePacket("LGIN", block));

    const std::string login = Unscrambled(caller.ReadPacket(), key, 513);
    const std::string fields = Wire("'t' 05 04 'till'") + ProcessAndLevel(3) +
                               Wire(
                                   "'E' 09 04000000 't' 02 03 'ann' 't' 03 02 'pw' 't' 14 01 'x'"
                                   "'t' 01 04 'shop' 'E' 13 06000000") +
                               block + Wire("'t' 28");
    EXPECT_THAT(login, StartsWith("LGIN" + WireWord(login.size()) + fields));
    EXPECT_THAT(login.substr(8 + fields.size() + 1),
                AllOf(SizeIs(AllOf(Ge(65u), Le(77u))), MatchesRegex("\\w*<>\\w*"),
                      Not(ContainsRegex("<>\\d"))));

    for (int turn = 0; turn < 2; ++turn) {
      EXPECT_EQ(Unscrambled(caller.ReadPacket(), key, 513), kRequest);
      caller.Send(kReply);
    }
  }});
  ZarnLibHost host({.entries = {Loopback(server.Port())},
                    .level = ProtocolLevel::Three,
                    .login_text_5 = "till",
                    .login_value_9 = 4,
                    .security = SecurityRecord{.key = key,
                                               .key_number = 513,
                                               .login_text_1 = "shop",
                                               .login_text_2 = "ann",
                                               .login_text_3 = "pw",
                                               .login_text_20 = "x",
                                               .login_value_19 = 6,
                                               .pre_login_block = {7},
                                               .filler_marker = {'<', '>'}},
                    .trace = true});
  Exchange exchange(host);
  EXPECT_EQ(exchange.Reply(), kReply);
  EXPECT_EQ(exchange.client.Transact(), 1) << "sent again, it is not scrambled again";
  EXPECT_THAT(ReadFileContents(kTraceFile).value(),
              AllOf(HasSubstr("SQL1"), Not(HasSubstr("SCRB"))))
      << "the two forms together tell the key";
}

TEST(HostRoad, FailsOverToTheNextEntryAndSaysWhenNoneIsLeft) {
  const BoundSocket refusing(SOCK_STREAM);
  const ScriptedServer server({[](Caller& probe) { probe.Send(probe.Read(4)); }, Answer});
  ZarnLibHost host({.entries = {{}, Loopback(refusing.port), Loopback(server.Port())}});
  const Exchange second(host);
  EXPECT_EQ(second.Reply(), kReply);
  EXPECT_EQ(second.result.error_code, 0);
  EXPECT_EQ(RSFlow_FindRecord(1511170129, WSAECONNREFUSED, FlowErrorType::Socket).count, 1);
  EXPECT_EQ(RSFlow_FindRecord(1501170129, WSAECONNREFUSED, FlowErrorType::Socket).count, 1);

  ZarnLibHost dead({.entries = {Loopback(refusing.port)}, .level = ProtocolLevel::Two});
  const Exchange none(dead);
  EXPECT_EQ(none.outcome, 0);
  EXPECT_TRUE(none.client.Notes().no_connection);
  EXPECT_EQ(none.result.status, Result::kNoConnection);
  EXPECT_EQ(none.result.what, "socket connect");
  EXPECT_EQ(none.result.error_code, 9000001);
  EXPECT_EQ(none.result.detail_code, WSAECONNREFUSED);
}

TEST(HostRoad, ReadsEveryKindOfRecordOnOneConnection) {
  const std::string id = Wire("'Q' 0b '0123456789abcdef'");
  const std::string end = WirePacket("QEOF", id);
  const std::string array = WirePacket(
      "ARAY", "+" + WirePacket("COLD", Wire("'t' 03 03 'pid'")) + Wire("'E' 02 05000000") + "+" +
                  WirePacket("COLD", Wire("'t' 03 04 'name'")) + id);
  const std::string long_status =
      WirePacket("ZAER", Wire("'s' 09") + WireWord(99'000) + std::string(99'000, 'x') +
                             Wire("'E' 01 07000000 'E' 02 08000000"));
  const ScriptedServer server({[&](Caller& caller) {
    TakeLoginAndRequest(caller);
    caller.Trickle(WirePacket("ROWA", "row") + WirePacket("COLD", "") + kReply);
    for (const std::string& records : {long_status, WirePacket("QEOF", ""), end, array}) {
      caller.ReadPacket();
      caller.Send(records);
    }
  }});
  ZarnLibHost host(At(server));
  Exchange exchange(host);
  ZarnLibClient& client = exchange.client;
  EXPECT_EQ(exchange.Reply(), kReply);

  EXPECT_EQ(client.Transact(&exchange.result), 1);
  EXPECT_EQ(exchange.Reply(), "");
  EXPECT_EQ(exchange.result.status, 7);
  EXPECT_EQ(exchange.result.error_code, 8);

  client.Transact();
  EXPECT_EQ(exchange.Reply(), "");
  EXPECT_TRUE(client.Notes().end_of_data_seen && !client.Notes().end_of_data_id);

  client.Transact();
  EXPECT_EQ(exchange.Reply(), end);
  EXPECT_EQ(AsText(client.Notes().end_of_data_id.value()), "0123456789abcdef");

  client.Transact();
  EXPECT_EQ(exchange.Reply(), array);
  EXPECT_TRUE(client.Notes().array_reply && client.Notes().end_of_data_id);
  EXPECT_FALSE(client.Notes().end_of_data_seen);
  EXPECT_EQ(client.Notes().array_count, 5);
  EXPECT_EQ(client.Notes().columns.OrdinalOf("name"), 1);
}

TEST(HostRoad, GivesUpAConnectionWhoseReplyIsNotWhole) {
  const struct {
    std::string bytes;
    bool then_closes, times_out;
  } cases[] = {
      {"", true, false},
      {"PIN", true, false},
      {kReply.substr(0, 10), true, false},
      {"", false, true},
      {kReply.substr(0, 10), false, true},
      {"PINR" + WireWord(7), false, false},
      {"PINR" + WireWord(0xFFFFFFF0), false, false},
      {"500 Internal error", false, false},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(PrintToString(bad.bytes));
    const auto misbehave = [&](Caller& caller) {
      TakeLoginAndRequest(caller);
      caller.Send(bad.bytes);
      if (bad.then_closes) return;
      EXPECT_EQ(caller.ReadUntilClosed(), "");
    };
    const ScriptedServer server({misbehave, Answer});
    HostSettings settings = At(server);
    settings.limits.silence = bad.times_out ? Milliseconds(200) : kPatience;
    ZarnLibHost host(settings);

    Exchange exchange(host);
    EXPECT_EQ(exchange.outcome, bad.times_out ? 0 : 1);
    EXPECT_EQ(exchange.client.TimedOut(), bad.times_out);
    EXPECT_EQ(exchange.result.status, Result::kRequestFailed);
    EXPECT_EQ(exchange.Reply(), "");

    exchange.client.Route().receive_timeout_s = 30;
    exchange.client.Transact();
    EXPECT_EQ(exchange.Reply(), kReply);
  }
}

TEST(HostRoad, BoundsASilentServerAnEndlessOneAndOneThatTakesNothing) {
  std::atomic<bool> given_up = false;
  const auto silent = [](Caller& caller) { caller.ReadUntilClosed(); };
  const auto endless = [&](Caller& caller) {
    while (!given_up) caller.Trickle(WirePacket("ROWA", ""));
  };
  const ScriptedServer server({silent, endless});
  HostSettings settings = At(server);
  ZarnLibHost patient(settings);
  ZarnLibClient client(&patient);
  client.Route().receive_timeout_s = 1;
  client.BeginPacket("SQL1");
  EXPECT_EQ(client.Transact(), 0);
  EXPECT_TRUE(client.TimedOut());

  settings.limits = {.stalled_send = Milliseconds(100), .whole_reply = Milliseconds(300)};
  ZarnLibHost hasty(settings);
  EXPECT_TRUE(Exchange(hasty).client.TimedOut());
  given_up = true;

  // The server accepts no more, so nobody reads this.
  const Exchange unread(hasty, WirePacket("DATI", std::string(16 << 20, 'x')));
  EXPECT_EQ(unread.outcome, 0);
  EXPECT_EQ(unread.result.what, "send request");
}

constinit thread_local int receives_to_fail = 0;

// Wine reports a connection that was reset as one that was closed, so the failure is put in here.
int WSAAPI FailingRecv(SOCKET socket, char* buffer, int size, int flags) {
  if (receives_to_fail == 0) {
    auto* const real = FindExport<decltype(recv)>(GetModuleHandleW(L"ws2_32.dll"), "recv");
    return real(socket, buffer, size, flags);
  }
  --receives_to_fail;
  WSASetLastError(WSAECONNRESET);
  return SOCKET_ERROR;
}

TEST(HostRoad, SendsTheRequestAgainThreeTimesWhenReceivingFails) {
  RedirectImport(ThisModule(), L"ws2_32.dll", "recv", reinterpret_cast<void*>(FailingRecv));
  const ScriptedServer server(std::vector<ScriptedServer::Conversation>(8, Answer));
  ZarnLibHost host(At(server));

  receives_to_fail = 7;
  const Exchange lost(host);
  EXPECT_EQ(lost.outcome, 1);
  EXPECT_EQ(lost.result.error_code, Result::kNoReplyCode);
  EXPECT_EQ(receives_to_fail, 3);

  const Exchange saved(host);
  EXPECT_EQ(saved.Reply(), kReply);
  EXPECT_FALSE(saved.result.IsError());
  EXPECT_EQ(RSFlow_FindRecord(1506170129, WSAECONNRESET, FlowErrorType::Socket).count, 7);
}

constinit thread_local int look_ups = 0;

// A name server that is down at first, and then knows every name as that of this machine.
int WSAAPI LateNameServer(const char*, const char*, const addrinfo* wanted, addrinfo** found) {
  if (++look_ups == 1) return WSATRY_AGAIN;
  auto* const real =
      FindExport<decltype(getaddrinfo)>(GetModuleHandleW(L"ws2_32.dll"), "getaddrinfo");
  return real("127.0.0.1", nullptr, wanted, found);
}

TEST(HostRoad, LooksANameUpUntilItIsFound) {
  RedirectImport(ThisModule(), L"ws2_32.dll", "getaddrinfo",
                 reinterpret_cast<void*>(LateNameServer));
  const auto hang_up = [](Caller& caller) { TakeLoginAndRequest(caller); };
  const ScriptedServer server({hang_up, Answer});
  ZarnLibHost host({.entries = {{"till", server.Port()}}, .level = ProtocolLevel::Two});
  EXPECT_EQ(Exchange(host).result.detail_code, WSAHOST_NOT_FOUND);
  EXPECT_EQ(Exchange(host).result.error_code, Result::kNoReplyCode);
  EXPECT_EQ(Exchange(host).Reply(), kReply);
  EXPECT_EQ(look_ups, 2);
}

TEST(HostRoad, DoesNotReuseAConnectionThatWasClosedOrHasStrayBytes) {
  std::atomic<int> served = 0;
  const auto answer_unasked = [&](Caller& caller) {
    TakeLoginAndRequest(caller);
    caller.Send(WirePacket("LATE", ""));
    ++served;
    EXPECT_EQ(caller.ReadUntilClosed(), "");
  };
  const auto answer_and_close = [&](Caller& caller) {
    Answer(caller);
    caller.Close();
    ++served;
  };
  const ScriptedServer server({answer_unasked, answer_and_close, Answer});
  ZarnLibHost host(At(server));
  const Exchange one_way(host, kRequest, {.flags = ZarnLibTransactOptions::kNoReply});
  EXPECT_EQ(one_way.outcome, 1);
  EXPECT_EQ(one_way.Reply(), "");
  for (const int count : {1, 2}) {
    ASSERT_TRUE(Eventually([&] { return served == count; }));
    EXPECT_EQ(Exchange(host).Reply(), kReply);
  }
}

TEST(HostRoad, ThreadsTakeTurnsWithLargePackets) {
  const ScriptedServer echo({[](Caller& caller) {
    TakeLogin(caller);
    for (std::string packet; !(packet = caller.ReadPacket()).empty();) caller.Send(packet);
  }});
  ZarnLibHost host(At(echo));
  RunOnThreads(4, [&](int thread) {
    for (const size_t size : {10, 2'000'000, 500}) {
      const std::string request = WirePacket("DATI", std::string(size, 'a' + thread));
      EXPECT_TRUE(Exchange(host, request).Reply() == request);
    }
  });
}

TEST(HostRoad, TracesTheExchangeButNoLogin) {
  const auto answer_all = [](Caller& caller) {
    TakeLogin(caller);
    while (!caller.ReadPacket().empty()) caller.Send(kReply);
  };
  const ScriptedServer server({answer_all});
  HostSettings settings = At(server);
  settings.trace = true;
  settings.security = SecurityRecord{.login_text_3 = std::string(40, 'Z')};
  ZarnLibHost host(settings);
  Exchange query(host);
  Exchange login(host, WirePacket("LGIN", Wire("'t' 03 28") + std::string(40, 'Z')));

  const std::string trace = ReadFileContents(kTraceFile).value();
  size_t at = 0;
  for (const char* step : {"Time:", "Client Sending", "SQL1", "Protocol 2", "Creating socket",
                           "Attempting Connect to 127.0.0.1 port=", "Host Sent 4 from 4", "ZARN",
                           "Login", "Client Receiving", "PINR", "Client Sending"}) {
    at = trace.find(step, at);
    ASSERT_NE(at, std::string::npos) << step << " in " << trace;
  }
  EXPECT_THAT(trace, Not(AnyOf(HasSubstr("ZZZZ"), HasSubstr("5a5a5a5a"))));
}

TEST(HostRoad, AppendsToAFileOnlyWhenNoEntryNamesAServer) {
  ZarnLibHost host({.entries = {{}, {.file_path = "requests"}}});
  EXPECT_EQ(Exchange(host).outcome, 1);
  EXPECT_EQ(Exchange(host).outcome, 1);

  const ScriptedServer server({Answer});
  HostSettings settings = At(server);
  settings.entries.front().file_path = "requests";
  ZarnLibHost with_server(settings);
  EXPECT_EQ(Exchange(with_server).Reply(), kReply);
  EXPECT_EQ(ReadFileContents(L"requests"), kRequest + kRequest);

  ZarnLibHost no_folder({.entries = {{.file_path = "missing\\requests"}}});
  const Exchange failed(no_folder);
  EXPECT_TRUE(failed.outcome == 0 && failed.result.IsError());
  EXPECT_FALSE(FileExists(kTraceFile));
}

TEST(HostRoad, PrefersAFolderOfDefinitionsToAnyServer) {
  ASSERT_TRUE(ReplaceFileContents(L"products.def", "F10=products\nfield=pid\n"));
  ZarnLibHost host({.entries = {Loopback(1), {.definitions_pattern = ".\\*.def"}}});
  for (const uint32_t endpoint : {5, 6}) {
    ZarnLibClient client(&host);
    client.Route().endpoint_id = endpoint;
    EXPECT_EQ(client.Transact(), 0);
    EXPECT_FALSE(client.Notes().no_connection);
  }
  const auto& definitions = host.DefinitionHandler()->Definitions();
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_EQ(definitions[0]->owner_id, 5u);
}

TEST(HostTables, AreFoundInAnyCaseAndReplacedByNewerOnes) {
  ZarnLibHost host({});
  ZarnLibList_Push(host, {.name = "Products", .number_21 = 1});
  const auto older = host.FindTableDef("PRODUCTS");
  ZarnLibList_Push(host, {.name = "products", .number_21 = 2});
  EXPECT_EQ(older->number_21, 1);
  EXPECT_EQ(host.FindTableDef("Products")->number_21, 2);

  host.SetTableId("Products", {1});
  host.SetTableState("PRODUCTS", TableState::Cached);
  EXPECT_EQ(host.StateOfTable("products"), TableState::Cached);
  host.SetTableId("products", {2});
  EXPECT_EQ(host.FindTableId("PRODUCTS"), Fixed32{2});
  EXPECT_EQ(host.StateOfTable("products"), TableState::NotFetched);
  EXPECT_FALSE(host.FindTableId("sales") || host.FindTableDef("sales"));
}

}  // namespace
}  // namespace quorvanta::test
