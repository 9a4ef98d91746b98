// A request on its way to the service.
#include <algorithm>
#include <bit>

#include "foundation/system/clock.h"
#include "foundation/text/code_page.h"
#include "foundation/text/fixed_buffer.h"
#include "protocol/diagnostics/flow_error.h"
#include "protocol/transport/query_exchange/packet_files.h"
#include "protocol/transport/query_exchange/reply_wait.h"
#include "protocol/transport/query_exchange/request.h"
#include "protocol/transport/query_exchange/ring.h"
#include "protocol/transport/query_exchange/service_rings.h"
#include "protocol/transport/routing_key.h"

namespace quorvanta {
namespace {

constexpr uint32_t kRingWriteFlow = 990170206;

enum : FieldId {
  kVerbField = 105,
  kKeyField = 106,
  kEndpointField = 107,
  kRoutingField = 110,
  kFlagsField = 111,
  kNameField = 112,
  kValueField = 113,
  kSpillFileField = 127,
  kAppendedContextField = 210,
  kContextField = 214,
};

constexpr uint8_t kNoKey = '?';
constexpr size_t kLongestFoundKey = 131;

// A request that would take more than this part of the ring goes to a file.
constexpr uint32_t kRingShareDivisor = 8;

constexpr RoutingKeyRule kKeyRules[] = {
    {"BUCK", 3},
    {"CHPQ", 110},
    {"DATG", 10},
    {"DATI", 8},
    {"DATP", 10},
    {"DATR", 21},
    {"OQUE", 3},
    {"PINR", 19},
    {"SQL2", 101},
    {.verb = "TUBL", .number_fields = {111, 110}},
    {.verb = "TUBS", .number_fields = {101, 102, 103, 104, 105, 106}},
    {.verb = "TUBT", .number_fields = {111, 110}},
};

// The key's length above the sum of its bytes.
uint32_t CheckWordOf(std::string_view key) {
  uint16_t sum = 0;
  for (const char c : key) sum = static_cast<uint16_t>(sum + static_cast<signed char>(c));
  return static_cast<uint32_t>(MAKELONG(sum, std::min<size_t>(key.size(), UINT8_MAX)));
}

void AddContext(ZarnLibClient& envelope, FieldId id, const ZarnLibClient* context) {
  if (context && context->GetTxLength() > kPacketHeaderSize) {
    envelope.AddBytes(id, context->GetTxBuffer());
  }
}

HANDLE WakeEventFor(std::string_view verb, const QueryExchangeArea& area) {
  if (verb == "BUCK") return area.bucket_wake_event;
  if (verb == "DATI") return area.data_wake_event;
  return area.wake_event;
}

// Marks the record done, however far the service has got. True when no worker had taken it.
bool Withdraw(const RingView& requests, uint32_t position, std::string_view queued_verb) {
  for (const std::string_view verb : {queued_verb, kQueuedVerb, kStartedVerb, kWorkingVerb}) {
    if (QueryExchangeRing_CompareAndSet(requests, position, AsBytes(verb), AsBytes(kDoneVerb), 0,
                                        StampClaimer::No)) {
      return verb == kQueuedVerb;
    }
  }
  return false;
}

}  // namespace

bool QueryExchangeRequest::Execute(std::string_view key) {
  if (!key.empty()) return Run(key);
  return Run(RoutingKeyOf(request_.GetTxBuffer(), kKeyRules, kLongestFoundKey));
}

bool QueryExchangeRequest::Run(std::string_view key) {
  const std::optional<RingView> requests = RequestRingOf(area_);
  const std::optional<RingView> replies = ReplyRingOf(area_);
  if (!requests || !replies) return false;

  FillBlock(key);
  std::optional<std::wstring> spill_file;
  if (request_.GetTxLength() > requests->Size() / kRingShareDivisor) {
    spill_file = WriteSpillFile(request_.GetTxBuffer());
  }
  const ZarnLibClient envelope = Envelope(key, spill_file);

  // A worker may answer the moment that the request is in the ring, so listening begins first.
  ReplyInbox inbox(area_, *replies, Tag(), std::bit_cast<Fixed32>(block_->head.id));
  const std::optional<uint32_t> position =
      QueryExchangeRing_Write(*requests, envelope, Tag(), area_.limits.full_ring_wait);
  if (!position) {
    RSFlow_ErrorPlain(kRingWriteFlow);
    if (spill_file) DeleteFileW(spill_file->c_str());
    return true;
  }
  PulseEvent(WakeEventFor(VerbOf(request_.GetTxBuffer()), area_));

  ClaimerWatch claimer(*requests, *position, area_.limits);
  const ReplyWait::End end = ReplyWait(area_, terms_, inbox, claimer, answer_).Run();
  if (end != ReplyWait::End::CalledOff) return end == ReplyWait::End::Answered;

  const bool untouched = Withdraw(*requests, *position, VerbOf(envelope.GetTxBuffer()));
  if (untouched && spill_file) DeleteFileW(spill_file->c_str());
  return terms_.gather && answer_.reply;
}

void QueryExchangeRequest::FillBlock(std::string_view key) {
  QueryExchangeBlock::Head& head = block_->head;
  head.sent = LocalNow();
  head.flags = terms_.flags;
  if (request_.GetTxLength() >= kPacketHeaderSize) {
    std::ranges::copy(VerbOf(request_.GetTxBuffer()), head.verb.begin());
  }
  if (key.size() < head.key.size()) CopyToBuffer(key, head.key);
  head.key_check = CheckWordOf(key);
}

ZarnLibClient QueryExchangeRequest::Envelope(std::string_view key,
                                             const std::optional<std::wstring>& spill_file) const {
  const QueryExchangeBlock::Head& head = block_->head;
  ZarnLibClient envelope;
  envelope.BeginPacket(terms_.gather ? kQueuedForManyVerb : kQueuedVerb);
  if (request_.GetTxLength() >= kPacketHeaderSize) {
    envelope.AddString(kVerbField, VerbOf(request_.GetTxBuffer()));
  }
  if (key.empty()) {
    envelope.AddByte(kKeyField, kNoKey);
  } else {
    envelope.AddString(kKeyField, key);
  }
  envelope.AddLong(kEndpointField, static_cast<int32_t>(head.endpoint_id));
  AddContext(envelope, kContextField, &terms_.context);
  envelope.AddFixed32(kRequestIdField, std::bit_cast<Fixed32>(head.id));
  envelope.AddFixed32(kRoutingField, head.routing);
  envelope.AddLong(kFlagsField, static_cast<int32_t>(head.flags));
  AddIfSet(envelope, kNameField, terms_.name);
  if (terms_.value != 0) envelope.AddInt64(kValueField, terms_.value);
  AddContext(envelope, kAppendedContextField, terms_.appended_context);

  if (spill_file) {
    envelope.AddString(kSpillFileField, WideToAnsi(*spill_file));
  } else {
    envelope.AppendPacket(request_);
  }
  return envelope;
}

}  // namespace quorvanta
