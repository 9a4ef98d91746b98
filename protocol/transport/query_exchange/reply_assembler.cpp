#include "protocol/transport/query_exchange/reply_assembler.h"

#include <algorithm>

#include "foundation/text/string_printf.h"
#include "protocol/transport/query_exchange/ring.h"
#include "protocol/transport/query_exchange/service_rings.h"

namespace quorvanta {
namespace {

enum : FieldId {
  kTotalLengthField = 130,
  kOffsetField = 132,
  kNumberField = 133,
  kBytesField = 134,
  kLastField = 135,
};

void ReportSequenceIssue(const QueryExchangeArea& area, int32_t expected, int32_t got) {
  enum : FieldId { kCodeField = 4, kMessageField = 20 };
  constexpr int32_t kSequenceIssue = 80001;

  const std::optional<RingView> errors = ErrorRingOf(area);
  if (!errors) return;
  ZarnLibClient report;
  report.BeginPacket(kErrorVerb);
  report.AddLong(kCodeField, kSequenceIssue);
  report.AddString(kMessageField,
                   StringPrintf("Ring packet sequence issue Exp=%d Got=%d", expected, got));
  QueryExchangeRing_Write(*errors, report, 0, area.limits.full_ring_wait);
}

}  // namespace

size_t ReplyAssembler::TotalLengthIn(const ZarnLibClient& record) {
  return std::max(record.GetFieldInt(kTotalLengthField), 0);
}

ReplyAssembler::State ReplyAssembler::Add(const ZarnLibClient& record) {
  CheckSequence(record.GetFieldInt(kNumberField));

  const size_t offset = static_cast<uint32_t>(record.GetFieldInt(kOffsetField));
  std::string bytes = record.GetFieldText(kBytesField).value_or("");
  if (offset + bytes.size() > total_length_) return State::Broken;
  early_.emplace(offset, std::move(bytes));
  JoinWhatFits();

  if (record.GetFieldInt(kLastField) == 0) return State::Incomplete;
  return joined_.size() == total_length_ ? State::Whole : State::Broken;
}

void ReplyAssembler::CheckSequence(int32_t number) {
  if (number != expected_number_) {
    ReportSequenceIssue(area_, static_cast<int32_t>(expected_number_), number);
  }
  expected_number_ = int64_t{number} + 1;
}

void ReplyAssembler::JoinWhatFits() {
  while (!early_.empty() && early_.begin()->first <= joined_.size()) {
    const auto piece = early_.extract(early_.begin());
    joined_.replace(piece.key(), piece.mapped().size(), piece.mapped());
  }
}

}  // namespace quorvanta
