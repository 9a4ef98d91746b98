#include <gmock/gmock.h>

#include <bit>
#include <thread>

#include "foundation/system/file.h"
#include "foundation/system/module.h"
#include "foundation/system/process.h"
#include "foundation/text/code_page.h"
#include "protocol/diagnostics/flow_record.h"
#include "protocol/transport/query_exchange/address.h"
#include "protocol/transport/query_exchange/deadline.h"
#include "protocol/transport/query_exchange/echo.h"
#include "protocol/transport/query_exchange/request.h"
#include "protocol/transport/query_exchange/ring.h"
#include "tests/support/exchange_memory.h"
#include "tests/support/planted_files.h"
#include "tests/support/pulses.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

using namespace std::chrono_literals;
using Claim = ExchangeMemory::Claim;
using testing::IsEmpty;

// A well-formed packet of that length, in which no two stretches look alike.
std::string PacketOf(size_t length, std::string_view verb = "ECHO") {
  std::string text;
  while (text.size() < length) text += std::to_string(text.size());
  text.resize(length - 14);
  return WirePacket(verb, Wire("'s' 01") + WireWord(text.size()) + text);
}

ZarnLibClient ClientWith(const std::string& packet) {
  ZarnLibClient client;
  client.AttachTxBuffer(AsBytes(packet), Attach::Copy);
  return client;
}

class QueryExchange : public testing::Test {
 protected:
  QueryExchange() {
    area_.limits = {.mapping_wait = 0ms, .first_pass_turns = 2, .later_pass_turns = 2, .turn = 5ms};
    area_.limits.silence = area_.limits.silence_between_pieces = kPatience;
    area_.limits.reply_file_pause = 0ms;
    VekpIndex_Set(kQueryExchangeSlot, &area_);
  }
  ~QueryExchange() override { VekpIndex_Set(kQueryExchangeSlot, nullptr); }

  void RunWorker(const std::string& task) const {
    RSGeneral_RunCapture('"' + WideToAnsi(ProgramFolder()) + "exchange_worker.exe\" " + name_ +
                         " " + task);
  }

  static std::string Transact(const std::string& packet,
                              const ZarnLibTransactOptions& options = {}) {
    ZarnLibClient client = ClientWith(packet);
    client.AdoptRxBuffer("an earlier reply");
    EXPECT_EQ(client.Transact(nullptr, &options), 1);
    return std::string(AsText(client.GetRxBuffer()));
  }

  // A request whose first look at its cancel callback plays the service.
  QueryExchangeRequest& Served(std::function<void(const Claim&)> serve) {
    request_ = QueryExchangeRequest::Create(area_, nullptr);
    request_->SetClient(ClientWith(PacketOf(20)));
    request_->Terms().cancelled = [this, serve] {
      if (const std::optional<Claim> claim = service_.ClaimNext(cursor_)) serve(*claim);
      return cancelled_;
    };
    return *request_;
  }

  void SendPiece(const Claim& claim, const std::string& whole, int number, size_t offset) {
    ZarnLibClient record = claim.Answer();
    AddPiece(record, whole, number, offset, 10);
    service_.Send(record, claim.tag);
  }

  std::string Payload() const {
    QueryExchangeAddress address;
    address.Bind(*request_);
    return std::string(AsText(address.Payload()));
  }

  ZarnLibClient RecordAt(const RingView& ring, uint32_t position) const {
    ZarnLibClient record;
    EXPECT_TRUE(QueryExchangeRing_Peek(ring, position, record));
    return record;
  }

  // What a request looks like in the ring, where nobody answers it.
  ZarnLibClient EnvelopeOf(const std::string& packet, const ZarnLibTransactOptions& options = {}) {
    area_.limits.silence = 0ms;
    const uint32_t position = service_.Requests().Header().write_offset;
    EXPECT_EQ(Transact(packet, options), "");
    return RecordAt(service_.Requests(), position);
  }

  const std::string name_ = "ExchangeTest" + std::to_string(GetCurrentProcessId());
  ExchangeMemory service_{AnsiToWide(name_)};
  QueryExchangeArea& area_ = service_.area;
  std::unique_ptr<QueryExchangeRequest> request_;
  uint32_t cursor_ = 0;
  bool cancelled_ = false;
};

TEST_F(QueryExchange, ServesSeveralThreadsFromAnotherProcessLapAfterLap) {
  const std::jthread worker([this] { RunWorker("90"); });
  // In step, so that no thread falls a lap behind the others.
  for (int round = 0; round < 30 && !HasFailure(); ++round) {
    RunOnThreads(3, [round](int thread) {
      const std::string packet = PacketOf(100 + 3 * round + thread);
      EXPECT_EQ(Transact(packet), packet);
    });
  }
  EXPECT_GE(service_.Requests().Header().wraps, 3u);
  EXPECT_GE(service_.Replies().Header().wraps, 3u);
}

TEST_F(QueryExchange, CarriesLargePacketsInFilesAndInPieces) {
  const std::jthread worker([this] { RunWorker("2"); });
  for (const std::string& packet : {PacketOf(30'000), PacketOf(30'000, "FILE")}) {
    EXPECT_TRUE(Transact(packet) == packet);
  }
  EXPECT_EQ(service_.Replies().Header().acknowledgements, 20u);
  EXPECT_EQ(ErrorRingOf(area_)->Header().records_written, 0u);
  EXPECT_THAT(FileNamesMatching(L"qzxtemp\\*"), IsEmpty());
  EXPECT_FALSE(FileExists(L"reply.data"));
}

TEST_F(QueryExchange, OffersARequestAgainWhenItsWorkerDies) {
  const std::jthread workers([this] {
    RunWorker("die");
    ASSERT_TRUE(Eventually([this] { return service_.Requests().Word(32) == 1; }));
    RunWorker("1");
  });
  EXPECT_EQ(Transact(PacketOf(20)), PacketOf(20));
}

TEST_F(QueryExchange, WakesTheWorkerThatTheVerbCallsFor) {
  const KernelHandle buckets(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  const KernelHandle data(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  area_.bucket_wake_event = buckets.Get();
  area_.data_wake_event = data.Get();
  const std::vector<HANDLE>& pulses = RecordPulses();
  for (const char* const verb : {"BUCK", "DATI", "SQL1"}) EnvelopeOf(PacketOf(20, verb));
  EXPECT_THAT(pulses, testing::ElementsAre(buckets.Get(), data.Get(), area_.wake_event));
}

TEST_F(QueryExchange, SpillsWhatIsLargerThanAnEighthOfTheRingIfItCan) {
  ASSERT_TRUE(ReplaceFileContents(L"qzxtemp", "a file in the way of the folder"));
  EXPECT_EQ(EnvelopeOf(PacketOf(513)).GetFieldText(kEmbeddedPacketId), PacketOf(513));
  ASSERT_TRUE(DeleteFileW(L"qzxtemp"));

  EXPECT_EQ(EnvelopeOf(PacketOf(512)).GetFieldText(kEmbeddedPacketId), PacketOf(512));
  const ZarnLibClient envelope = EnvelopeOf(PacketOf(513));
  EXPECT_FALSE(envelope.HasField(kEmbeddedPacketId));
  EXPECT_EQ(
      envelope.GetFieldText(127).value().find(WideToAnsi(ScratchFolder()) + "qzxtemp\\QETfr_"), 0u);
  EXPECT_THAT(FileNamesMatching(L"qzxtemp\\*"), IsEmpty()) << "nobody will read it";
}

TEST_F(QueryExchange, SendsTheKeyThatTheVerbCallsFor) {
  const std::string long_text = Wire("'s' 03 c8000000") + std::string(200, 'k');
  const std::pair<std::string, std::string> cases[] = {
      {WirePacket("PINB", Wire("'t' 13 05 'sales'")), "sales"},
      {WirePacket("DATR", Wire("'t' 15 05 'stock'")), "stock"},
      {WirePacket("TUBT", Wire("'E' 6e 02000000 'E' 6f ffffffff")), "-1,2"},
      {WirePacket("TUBS", Wire("'B' 65 01 'B' 6a 06")), "1,0,0,0,0,6"},
      {WirePacket("BUCK", long_text), std::string(99, 'k')},
      {WirePacket("OQUE", long_text), std::string(131, 'k')},
      {WirePacket("SQL1", Wire("'t' 13 01 'x'")), "?"},
  };
  for (const auto& [packet, key] : cases) EXPECT_EQ(EnvelopeOf(packet).GetFieldText(106), key);

  const ZarnLibClient envelope = EnvelopeOf(cases[0].first, {.routing_words{1, 2}, .key = "own"});
  EXPECT_EQ(envelope.GetFieldText(105), "PINB");
  EXPECT_EQ(envelope.GetFieldText(106), "own");
  EXPECT_EQ(envelope.GetFieldText(110), Wire("0102") + std::string(30, '\0'));
}

TEST_F(QueryExchange, TakesOnlyItsOwnAnswerWithTheSecondPacket) {
  QueryExchangeRequest& request = Served([this](const Claim& claim) {
    ZarnLibClient wrong = claim.Answer();
    wrong.AppendPacket(AsBytes(PacketOf(20, "NOT1")));
    for (int count = 0; count < 5; ++count) service_.Send(wrong, claim.tag + 1);
    wrong.AddRaw(AsBytes("\x01"));
    service_.Send(wrong, claim.tag);
    const std::string other_id = Wire("'8' 6d") + std::string(32, 'x');
    service_.Send(ClientWith(WirePacket("QERP", other_id + "+" + PacketOf(20, "NOT2"))), 0);

    ZarnLibClient right = claim.Answer();
    ASSERT_TRUE(ReplaceFileContents(L"second", PacketOf(30, "MORE")));
    right.AddString(128, "second");
    right.AppendPacket(AsBytes(PacketOf(20, "GOOD")));
    service_.Send(right, claim.tag);
  });
  // Only two of those records use a turn up.
  area_.limits.first_pass_turns = 3;
  request.SetTime(0, {.wYear = 2001});
  ASSERT_TRUE(request.Execute(""));
  EXPECT_EQ(Payload(), PacketOf(20, "GOOD"));
  EXPECT_EQ(AsText(request.Answer().reply_file->GetTxBuffer()), PacketOf(30, "MORE"));
  EXPECT_FALSE(FileExists(L"second"));
}

TEST_F(QueryExchange, CarriesContextsUnlessTheyOverfillTheRing) {
  const ZarnLibClient appended = ClientWith(PacketOf(30));
  QueryExchangeRequest& request = Served([&](const Claim& claim) {
    EXPECT_EQ(claim.envelope.GetFieldText(210), PacketOf(30));
    EXPECT_EQ(claim.envelope.GetFieldText(112), "name");
    EXPECT_EQ(claim.envelope.GetFieldText(113), Wire("0000000001000000"));
    ZarnLibClient record = claim.Answer();
    record.AddString(211, claim.envelope.GetFieldText(214).value());
    service_.Send(record, claim.tag);
  });
  request.Terms().context = ClientWith(PacketOf(40));
  request.Terms().appended_context = &appended;
  request.Terms().name = "name";
  request.Terms().value = int64_t{1} << 32;
  ASSERT_TRUE(request.Execute(""));
  EXPECT_EQ(AsText(request.Answer().reply_file->GetTxBuffer()), PacketOf(40));

  Served({}).Terms().context = ClientWith(PacketOf(ExchangeMemory::kRingSize));
  EXPECT_TRUE(request_->Execute(""));
  EXPECT_EQ(Payload(), "");
  EXPECT_EQ(RSFlow_FindRecord(990170206, 0, FlowErrorType::None).count, 1);
}

TEST_F(QueryExchange, ReportsAPieceOutOfSequenceAndGoesOn) {
  const std::string whole = PacketOf(30);
  EXPECT_TRUE(Served([&](const Claim& claim) {
                SendPiece(claim, whole, 0, 10);
                SendPiece(claim, whole, 1, 0);
                SendPiece(claim, whole, 3, 20);
              }).Execute(""));
  EXPECT_EQ(Payload(), whole);

  const RingView errors = ErrorRingOf(area_).value();
  EXPECT_EQ(errors.Header().records_written, 1u);
  EXPECT_EQ(RecordAt(errors, 0).GetFieldLong(4), 80001);
  EXPECT_EQ(RecordAt(errors, 0).GetFieldText(20), "Ring packet sequence issue Exp=2 Got=3");
}

TEST_F(QueryExchange, GivesNoReplyRatherThanPartOfOne) {
  const std::string whole = PacketOf(30);
  area_.limits.silence_between_pieces = 50ms;
  const std::function<void(const Claim&)> after_the_first_piece[] = {
      [&](const Claim&) {},
      [&](const Claim& claim) { SendPiece(claim, whole, 2, 20); },
      [&](const Claim& claim) { SendPiece(claim, whole + whole, 1, 50); },
  };
  for (const auto& go_on : after_the_first_piece) {
    EXPECT_FALSE(Served([&](const Claim& claim) {
                   SendPiece(claim, whole, 0, 0);
                   go_on(claim);
                 }).Execute(""));
    EXPECT_EQ(Payload(), "");
  }

  ASSERT_TRUE(ReplaceFileContents(L"cut", whole.substr(0, 20)));
  EXPECT_FALSE(Served([&](const Claim& claim) {
                 ZarnLibClient record = claim.Answer();
                 record.AddString(127, "cut");
                 service_.Send(record, claim.tag);
               }).Execute(""));
  EXPECT_EQ(Payload(), "");
  EXPECT_EQ(RSFlow_FindRecord(1210221111, ERROR_HANDLE_EOF, FlowErrorType::Windows).count, 10);
}

TEST_F(QueryExchange, GoesOnListeningWhenOtherRepliesHaveLappedIt) {
  QueryExchangeRequest& request = Served({});
  std::optional<Claim> claim;
  request.Terms().cancelled = [&] {
    if (claim) {
      ZarnLibClient record = claim->Answer();
      record.AppendPacket(AsBytes(PacketOf(20)));
      service_.Send(record, claim->tag);
    } else {
      claim = service_.ClaimNext(cursor_).value();
      for (int count = 0; count < 2; ++count)
        service_.Send(ClientWith(PacketOf(2500)), claim->tag + 1);
    }
    return false;
  };
  request.SetTime(0, {.wYear = 2001});
  EXPECT_TRUE(request.Execute(""));
  EXPECT_EQ(Payload(), PacketOf(20));
}

TEST_F(QueryExchange, GathersAnswersUntilTheDeadline) {
  QueryExchangeRequest& request = Served([this](const Claim& claim) {
    EXPECT_EQ(VerbOf(claim.envelope.GetTxBuffer()), "QERM");
    ZarnLibClient record = claim.Answer();
    record.AppendPacket(AsBytes(PacketOf(15)));
    service_.Send(record, claim.tag);
    for (const int number : {0, 1}) SendPiece(claim, PacketOf(20), number, 10 * number);
  });
  request.Terms().gather = true;
  request.SetTime(1, {.wYear = 2001});
  EXPECT_TRUE(request.Execute(""));
  EXPECT_EQ(Payload(), WirePacket("ARAY", "+" + PacketOf(15) + "+" + PacketOf(20)));
}

TEST_F(QueryExchange, MarksTheRecordDoneWhenItIsCancelledOrOutOfTime) {
  EXPECT_FALSE(Served([this](const Claim&) { cancelled_ = true; }).Execute(""));
  EXPECT_EQ(VerbOf(RecordAt(service_.Requests(), 0).GetTxBuffer()), "QERD");

  area_.limits.silence = 1h;
  EXPECT_EQ(Transact(PacketOf(20), {.time_limit_ms = 1}), "");
  EXPECT_EQ(VerbOf(RecordAt(service_.Requests(), cursor_).GetTxBuffer()), "QERD");
}

TEST_F(QueryExchange, GivesUpOnAnOverwrittenRequestWhenAskedTo) {
  area_.limits.silence = 1h;
  QueryExchangeRequest& request = Served([this](const Claim&) {
    for (int count = 0; count < 2; ++count) {
      QueryExchangeRing_Write(service_.Requests(), ClientWith(PacketOf(2500)), 0, {});
    }
  });
  request.Terms().flags = QueryExchangeTerms::kNeedsClaimer;
  EXPECT_FALSE(request.Execute(""));
}

TEST_F(QueryExchange, EchoesARequestOnlyWhileItStands) {
  using Mode = QueryExchangeEcho::Mode;
  const ZarnLibClient earlier = ClientWith(PacketOf(20, "QERQ"));
  QueryExchangeEcho echo{.client = &earlier};
  const auto stands = [&](Mode mode) {
    echo.mode = mode;
    return QueryExchangeRequest::IsEcho(area_, echo);
  };
  QueryExchangeRing_Write(service_.Requests(), earlier, 0, {});
  EXPECT_TRUE(stands(Mode::Unchanged) && !stands(Mode::Working));
  ASSERT_TRUE(service_.ClaimNext(cursor_));
  EXPECT_TRUE(stands(Mode::Working) && !stands(Mode::Unchanged) && !stands(Mode::Started));

  echo.client = nullptr;
  echo.state = QueryExchangeEcho::State::Owned;
  echo.owner_process = GetCurrentProcessId();
  EXPECT_TRUE(stands(Mode::Unchanged));

  area_.limits.silence = 1h;
  QueryExchangeRequest& request = Served([&](const Claim&) { ++echo.owner_process; });
  request.Terms().echo = &echo;
  EXPECT_FALSE(request.Execute(""));
}

TEST_F(QueryExchange, FindsAReplyThatWasLeftInThePrivateBlock) {
  Served({});
  auto& block = *std::bit_cast<QueryExchangeBlock*>(request_->Block().head.id.block_address);
  const auto payload_with = [&](const std::string& fields) {
    std::ranges::copy(fields, block.reply_fields.begin());
    block.reply_length = static_cast<uint32_t>(fields.size());
    return Payload();
  };
  EXPECT_EQ(payload_with(Wire("'B' 01 01 '+'") + PacketOf(20)), PacketOf(20));
  block.head.payload_offset = 8264 + 4;
  block.head.payload_length = 20;
  EXPECT_EQ(payload_with(Wire("'B' 01 02")), PacketOf(20));
  block.head.payload_length = 29'000;
  EXPECT_EQ(Payload(), "");
}

TEST_F(QueryExchange, ClosesTheViewsOfARequestThatEnds) {
  const uint32_t owner = Served({}).ViewOwnerId();
  for (const uint32_t index : {0, 1}) {
    QueryExchangeView& view = area_.views[index];
    view.owner_id = owner + index;
    view.mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, nullptr);
    view.address = MapViewOfFile(view.mapping, FILE_MAP_READ, 0, 0, 0);
  }
  void* const own_view = area_.views[0].address;
  request_.reset();
  EXPECT_FALSE(UnmapViewOfFile(own_view));
  EXPECT_TRUE(UnmapViewOfFile(area_.views[1].address));
}

TEST_F(QueryExchange, IsNoRoadWithoutItsMemoryOrWithTheShimLibrary) {
  ZarnLibClient client = ClientWith(PacketOf(20));
  const ZarnLibTransactOptions options{.pipe_name = R"(\\.\pipe\)" + name_};
  ZarnLibRequestResult result;
  area_.mapping = nullptr;
  EXPECT_EQ(client.Transact(&result, &options), 0);
  EXPECT_EQ(result.status, ZarnLibRequestResult::kNoTransport);

  static constexpr QueryExchangeSettings kUseShim{.flags = 1};
  area_.settings = &kUseShim;
  PlantInCurrentFolder({L"xolint64.dll"});
  EXPECT_EQ(Transact(PacketOf(20), options), "QERR");
  EXPECT_THAT(PlantedFilesUsed(), testing::IsEmpty());
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"exchange_shim.dll").c_str(),
                        (AddedLibraryFolder() + L"xolint64.dll").c_str(), TRUE));
  for (int count = 0; count < 2; ++count) EXPECT_EQ(Transact(PacketOf(20), options), "QERR");
  const HMODULE shim = GetModuleHandleW(L"xolint64.dll");
  ASSERT_TRUE(shim);
  EXPECT_EQ(FindExport<int()>(shim, "Initialisations")(), 1);
}

TEST(ExchangeDeadline, IsRoundedToSecondsAndCarriesTheDate) {
  const SYSTEMTIME now{2023, 12, 0, 31, 23, 59, 58, 900};
  const std::pair<int32_t, std::array<int, 6>> cases[] = {
      {1, {2023, 12, 31, 23, 59, 59}},
      {1499, {2023, 12, 31, 23, 59, 59}},
      {2600, {2024, 1, 1, 0, 0, 1}},
      {INT32_MAX, {2024, 1, 25, 20, 31, 22}},
  };
  for (const auto& [limit, expected] : cases) {
    const SYSTEMTIME at = DeadlineAfter(now, limit);
    EXPECT_EQ((std::array<int, 6>{at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute, at.wSecond}),
              expected);
  }
}

}  // namespace
}  // namespace quorvanta::test
