#include "protocol/transport/query_exchange/reply_inbox.h"

#include <algorithm>

#include "protocol/transport/query_exchange/ring.h"

namespace quorvanta {
namespace {

constexpr std::string_view kReplyVerb = "QERP";
constexpr FieldId kSignalField = 212;

}  // namespace

ReplyInbox::ReplyInbox(const QueryExchangeArea& area, const RingView& ring, uint32_t tag,
                       const Fixed32& id)
    : area_(area), ring_(ring), tag_(tag), id_(id), cursor_(ring.Header().write_offset) {
  ResetEvent(area.reply_event);
}

ReplyInbox::Found ReplyInbox::Next() {
  switch (QueryExchangeRing_Read(cursor_, record_, ring_, tag_)) {
    case RingRead::Read:
      return IsAnswer() ? Found::Answer : Found::Unusable;
    case RingRead::Empty:
      return Found::Nothing;
    case RingRead::Skipped:
      return Found::SomebodyElses;
    case RingRead::Busy:
      return Found::Unusable;
    case RingRead::OutsideWindow:
      break;
  }
  cursor_ = ring_.Header().write_offset;
  return Found::Overrun;
}

void ReplyInbox::Acknowledge() const {
  if (record_.GetFieldInt(kSignalField) == 0) return;
  ++ring_.Header().acknowledgements;
  SetEvent(area_.reply_signal_event);
}

bool ReplyInbox::IsAnswer() const {
  if (VerbOf(record_.GetTxBuffer()) != kReplyVerb || !record_.ValidateReply()) return false;
  const std::optional<ZarnField> id = record_.GetFieldRaw(kRequestIdField);
  return id && std::ranges::equal(id->data, id_);
}

}  // namespace quorvanta
