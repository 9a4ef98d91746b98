#include "protocol/transport/query_exchange/reply_wait.h"

#include "protocol/diagnostics/flow_error.h"
#include "protocol/packet/field_values.h"
#include "protocol/packet/packet_validity.h"
#include "protocol/transport/query_exchange/deadline.h"
#include "protocol/transport/query_exchange/packet_files.h"
#include "protocol/transport/query_exchange/reply_assembler.h"

namespace quorvanta {
namespace {

using Found = ReplyInbox::Found;

constexpr uint32_t kReplyFileFlow = 1210221111;
constexpr uint32_t kEmptyReplyFlow = 1801170209;

enum : FieldId {
  kReplyFileField = 127,
  kSecondFileField = 128,
  kSecondPacketField = 211,
};

constexpr int kReplyFileTries = 50;
constexpr int kSecondFileTries = 100;

constexpr Milliseconds kPauseBetweenPasses{10};
constexpr Milliseconds kPauseBetweenPieces{1};

// The longer nothing has come, the less often it is worth looking.
Milliseconds PauseAfter(int idle_turns) {
  constexpr int kEagerTurns = 1000;
  constexpr int kPatientTurns = 10'000;
  constexpr Milliseconds kShortPause{100};
  constexpr Milliseconds kLongPause{1000};
  if (idle_turns <= kEagerTurns) return Milliseconds::zero();
  return idle_turns <= kPatientTurns ? kShortPause : kLongPause;
}

// Empty when the record has no such field.
ByteSpan BytesIn(const ZarnLibClient& record, FieldId id) {
  return FindFieldData(record.SearchArea(), id);
}

}  // namespace

ReplyWait::End ReplyWait::Run() {
  for (int turns = area_.limits.first_pass_turns;; turns = area_.limits.later_pass_turns) {
    do {
      if (const std::optional<End> end = Turn()) return *end;
    } while (--turns > 0);

    if (IsPast(QueryExchangeTerms::kHardDeadline) || IsPast(QueryExchangeTerms::kSoftDeadline)) {
      return End::CalledOff;
    }
    SleepFor(kPauseBetweenPasses);

    claimer_.Look();
    if (claimer_.IsLost()) {
      if (terms_.flags & QueryExchangeTerms::kNeedsClaimer) return End::Failed;
      claimer_.PauseForLostRequest();
    }
  }
}

// Answers and other clients' records do not use a turn up.
std::optional<ReplyWait::End> ReplyWait::Turn() {
  while (!IsCalledOff(area_.limits.silence)) {
    const Found found = inbox_.Next();
    if (found == Found::SomebodyElses) continue;
    if (found == Found::Nothing) Idle();
    if (found != Found::Answer) return std::nullopt;

    last_heard_ = TickClock::now();
    const std::optional<End> end = terms_.gather ? TakeOneOfMany() : TakeTheAnswer();
    if (end) return end;
  }
  return End::CalledOff;
}

void ReplyWait::Idle() {
  WaitForSingleObject(area_.reply_event, ToTimeout(area_.limits.turn));
  SleepFor(PauseAfter(++idle_turns_));
}

std::optional<ReplyWait::End> ReplyWait::TakeOneOfMany() {
  const ByteSpan packet = BytesIn(inbox_.Record(), kEmbeddedPacketId);
  if (packet.empty()) return TakePieces();
  Keep(packet);
  return std::nullopt;
}

std::optional<ReplyWait::End> ReplyWait::TakeTheAnswer() {
  const ZarnLibClient& record = inbox_.Record();
  TakeSecondPacket();
  if (const ByteSpan packet = BytesIn(record, kEmbeddedPacketId); !packet.empty()) {
    Keep(packet);
  } else if (const ByteSpan path = BytesIn(record, kReplyFileField); !path.empty()) {
    answer_.reply = TakePacketFile(
        AsText(path), {kReplyFileTries, area_.limits.reply_file_pause, kReplyFileFlow});
  }

  if (!answer_.reply && BytesIn(record, kSecondPacketField).size() < kPacketHeaderSize) {
    return TakePieces();
  }
  inbox_.Acknowledge();
  return End::Answered;
}

void ReplyWait::TakeSecondPacket() {
  const ByteSpan packet = BytesIn(inbox_.Record(), kSecondPacketField);
  const ByteSpan path = BytesIn(inbox_.Record(), kSecondFileField);
  if (packet.size() > kPacketHeaderSize) {
    answer_.reply_file = std::make_unique<ZarnLibClient>();
    answer_.reply_file->AttachTxBuffer(packet, Attach::Copy);
  } else if (!path.empty()) {
    answer_.reply_file =
        TakePacketFile(AsText(path), {kSecondFileTries, area_.limits.second_file_pause});
  }
}

std::optional<ReplyWait::End> ReplyWait::TakePieces() {
  const size_t total_length = ReplyAssembler::TotalLengthIn(inbox_.Record());
  if (total_length == 0) {
    if (!answer_.reply_file) RSFlow_ErrorGle(kEmptyReplyFlow);
    return End::Failed;
  }

  ReplyAssembler assembler(area_, total_length);
  for (;;) {
    const ReplyAssembler::State state = assembler.Add(inbox_.Record());
    inbox_.Acknowledge();
    if (state == ReplyAssembler::State::Whole) break;
    if (state == ReplyAssembler::State::Broken || !AwaitNextPiece()) return End::CalledOff;
  }
  Keep(assembler.Bytes());
  if (terms_.gather) return std::nullopt;
  return End::Answered;
}

bool ReplyWait::AwaitNextPiece() {
  last_heard_ = TickClock::now();
  while (!IsCalledOff(area_.limits.silence_between_pieces) &&
         !IsPast(QueryExchangeTerms::kHardDeadline)) {
    const Found found = inbox_.Next();
    if (found == Found::Answer) return true;
    if (found == Found::Overrun) return false;
    if (found != Found::SomebodyElses) SleepFor(kPauseBetweenPieces);
  }
  return false;
}

void ReplyWait::Keep(ByteSpan packet) {
  // One damaged answer must not spoil the array of all the others.
  if (terms_.gather && !IsWellFormedPacket(packet)) return;
  if (!answer_.reply) answer_.reply = std::make_unique<ZarnLibClient>();
  ZarnLibClient& reply = *answer_.reply;
  if (!terms_.gather) return reply.AttachTxBuffer(packet, Attach::Copy);
  if (reply.GetTxLength() == 0) reply.BeginPacket(kArrayVerb);
  reply.AppendPacket(packet);
}

bool ReplyWait::IsCalledOff(Milliseconds silence_allowed) const {
  if (terms_.cancelled && terms_.cancelled()) return true;
  if (terms_.echo && !QueryExchangeRequest::IsEcho(area_, *terms_.echo)) return true;
  return TickClock::now() - last_heard_ > silence_allowed;
}

bool ReplyWait::IsPast(int deadline) const {
  const std::optional<SYSTEMTIME>& time = terms_.deadlines[deadline];
  return time && HasPassed(*time);
}

}  // namespace quorvanta
