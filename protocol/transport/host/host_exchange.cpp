// One request over a host's TCP connection, and the records that come back.
#include <algorithm>

#include "foundation/system/scope_exit.h"
#include "foundation/text/ascii.h"
#include "foundation/text/string_printf.h"
#include "protocol/packet/field_values.h"
#include "protocol/transport/host/zarn_lib_host.h"

namespace quorvanta {
namespace {

constexpr int kMostAttempts = 4;
constexpr int kSendsPerAttempt = 2;

constexpr std::string_view kStatusVerb = "ZAER";
constexpr std::string_view kRowVerb = "ROWA";
constexpr std::string_view kColumnVerb = "COLD";
constexpr std::string_view kEndOfDataVerb = "QEOF";

constexpr FieldId kArrayCountField = 2;
constexpr FieldId kColumnNameField = 3;
constexpr FieldId kEndOfDataIdField = 11;

void NoteEndOfDataId(ByteSpan fields, ExchangeNotes& notes) {
  const ByteSpan data = FindFieldData(fields, kEndOfDataIdField);
  Guid id;
  if (data.size() < id.size()) return;
  std::ranges::copy(data.first(id.size()), id.begin());
  notes.end_of_data_id = id;
}

void NoteArray(ByteSpan fields, ExchangeNotes& notes) {
  notes.array_reply = true;
  notes.array_count = FindFieldLong(fields, kArrayCountField);
  NoteEndOfDataId(fields, notes);
  for (const ZarnField& field : FieldRange(fields)) {
    if (!IsEmbeddedPacket(field, kColumnVerb)) continue;
    const ByteSpan name = FindFieldData(FieldsOf(field.data), kColumnNameField);
    notes.columns.Append({.name = std::string(AsText(name))});
  }
}

// Acts on the whole record that the client holds as its reply. False when more records follow.
bool TakeRecord(ZarnLibClient& client, ZarnLibRequestResult& result) {
  const std::string_view verb = VerbOf(client.GetRxBuffer());
  const ByteSpan fields = FieldsOf(client.GetRxBuffer());
  if (verb == kRowVerb || verb == kColumnVerb) {
    client.ForgetReply();
    return false;
  }
  if (verb == kStatusVerb) {
    ZarnLibClient::DecodeStatus(result, fields);
    client.ForgetReply();
  } else if (verb == kEndOfDataVerb) {
    if (fields.empty()) client.ForgetReply();
    client.Notes().end_of_data_seen = true;
    NoteEndOfDataId(fields, client.Notes());
  } else if (verb == kArrayVerb) {
    NoteArray(fields, client.Notes());
  }
  return true;
}

void RecordNoReply(ZarnLibRequestResult& result, const char* step) {
  result.status = ZarnLibRequestResult::kRequestFailed;
  result.where = "ZARNHost::Transact";
  result.what = step;
  result.error_code = ZarnLibRequestResult::kNoReplyCode;
}

}  // namespace

bool ZarnLibHost::ExchangeOverTcp(ZarnLibClient& client, ZarnLibRequestResult& result,
                                  bool want_reply) {
  const ExclusiveLock one_at_a_time(exchange_lock_);
  if (level_ == ProtocolLevel::Unknown) Negotiate();
  trace_.Write("Protocol 2\n");

  Ending ending = Ending::HeaderFailed;
  for (int attempt = 0; attempt < kMostAttempts && ending == Ending::HeaderFailed; ++attempt) {
    if (!Deliver(client, result)) return false;
    if (!want_reply) return true;
    ending = ReadReply(client, result);
  }

  if (ending == Ending::Rejected) {
    result.status = ZarnLibRequestResult::kRequestFailed;
  } else if (ending != Ending::Answered) {
    RecordNoReply(result, "receive reply");
  }
  client.Notes().timed_out = ending == Ending::TimedOut;
  return !client.TimedOut();
}

bool ZarnLibHost::Deliver(ZarnLibClient& client, ZarnLibRequestResult& result) {
  for (int send = 0; send < kSendsPerAttempt; ++send) {
    const std::optional<SOCKET> socket = GetSocketTcp(result);
    if (!socket) {
      client.Notes().no_connection = true;
      result.status = ZarnLibRequestResult::kNoConnection;
      return false;
    }
    if (Send(*socket, client.GetTxBuffer())) return true;
    socket_.Reset();
  }
  RecordNoReply(result, "send request");
  return false;
}

ZarnLibHost::Ending ZarnLibHost::ReadReply(ZarnLibClient& client, ZarnLibRequestResult& result) {
  // Whatever else ends the reading, the rest of this reply must not be taken for the next one.
  bool answered = false;
  const ScopeExit give_up([&] {
    if (answered) return;
    socket_.Reset();
    client.ForgetReply();
  });

  Patience patience{.deadline = TickClock::now() + settings_.limits.whole_reply};
  if (client.Route().receive_timeout_s >= 0) {
    patience.silence = std::chrono::seconds(client.Route().receive_timeout_s);
    patience.deadline += *patience.silence;
  }
  while (!answered) {
    if (const std::optional<Ending> failure = ReadRecord(client, patience)) return *failure;
    answered = TakeRecord(client, result);
  }
  return Ending::Answered;
}

// Nothing when the client now holds a whole record.
std::optional<ZarnLibHost::Ending> ZarnLibHost::ReadRecord(ZarnLibClient& client,
                                                           const Patience& patience) {
  Receipt receipt = Recv(socket_.Get(), client, kPacketHeaderSize, patience);
  if (receipt == Receipt::Failed) {
    trace_.Write(StringPrintf("Header Receive Error Gle=%d\n", WSAGetLastError()));
    return Ending::HeaderFailed;
  }
  if (receipt == Receipt::Whole) {
    // An error number and its text, with no length to tell where it ends.
    if (IsDigit(VerbOf(client.GetRxBuffer()).front())) return Ending::Rejected;
    const uint32_t length = *LengthWordOf(client.GetRxBuffer());
    if (length < kPacketHeaderSize || length > settings_.limits.largest_record) {
      return Ending::BrokenOff;
    }
    receipt = Recv(socket_.Get(), client, length, patience);
  }
  if (receipt == Receipt::Whole) return std::nullopt;
  if (receipt != Receipt::TimedOut) return Ending::BrokenOff;

  const auto waited =
      std::chrono::ceil<std::chrono::seconds>(patience.silence.value_or(settings_.limits.silence));
  trace_.Write(StringPrintf("Recv data timed out after %lld sec\n", waited.count()));
  return Ending::TimedOut;
}

}  // namespace quorvanta
