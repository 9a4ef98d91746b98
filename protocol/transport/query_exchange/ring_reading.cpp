#include <algorithm>

#include "foundation/sync/atomics.h"
#include "foundation/sync/rs_lock_system2.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/ring.h"

namespace quorvanta {
namespace {

enum : FieldId {
  kPositionField = 110,
  kRecordLengthField = 111,
  kPaddingField = 112,
  kDataLengthField = 113,
  kRecordAddressField = 120,
  kDataAddressField = 121,
  kAreaAddressField = 122,
  kWrapsField = 123,
  kFirstBytesField = 124,
};

void CopyOut(const RingView& ring, const RingRecord& record, ZarnLibClient& client) {
  const std::string data = ring.Bytes(record.DataPosition(), record.DataLength());
  if (ring.Header().whole_packets) return client.AttachTxBuffer(AsBytes(data), Attach::Copy);
  client.Reset();
  client.BeginPacket(kDataSetVerb);
  client.AddRaw(AsBytes(data));
}

}  // namespace

RingRead QueryExchangeRing_Read(uint32_t& cursor, ZarnLibClient& client, const RingView& ring,
                                uint32_t tag, ZarnLibClient* description) {
  client.Reset();
  if (cursor == ring.Header().write_offset) return RingRead::Empty;
  if (!ring.InWindow(cursor)) return RingRead::OutsideWindow;
  const RingRecord record = ring.RecordAt(cursor);
  if (record.busy) return RingRead::Busy;
  RSMemoryFence();
  if (!ring.IsIntact(record)) return RingRead::OutsideWindow;

  const uint32_t addressee = ring.Get(record, RecordWord::Tag);
  const bool wanted = tag == 0 || addressee == 0 || addressee == tag;
  if (wanted) CopyOut(ring, record, client);
  if (description) QueryExchangeRing_DescribeRecord(ring, record, *description);

  // A writer may have come round while the record was being copied.
  RSMemoryFence();
  if (!ring.InWindow(cursor)) {
    client.Reset();
    return RingRead::OutsideWindow;
  }
  cursor = record.End();
  return wanted ? RingRead::Read : RingRead::Skipped;
}

bool QueryExchangeRing_Peek(const RingView& ring, uint32_t position, ZarnLibClient& client) {
  const RSLockSystem2 lock(ring.LockWord(), RSLockSystem2::Take::OrRecover);
  const std::optional<RingRecord> record = ring.FinishedRecordAt(position);
  if (record) CopyOut(ring, *record, client);
  return record.has_value();
}

void QueryExchangeRing_DescribeRecord(const RingView& ring, const RingRecord& record,
                                      ZarnLibClient& client) {
  const auto add_word = [&](FieldId id, uint32_t word) {
    client.AddLong(id, static_cast<int32_t>(word));
  };
  const auto add_address = [&](FieldId id, uint32_t position) {
    client.AddInt64(id, reinterpret_cast<intptr_t>(ring.From(position).data()));
  };

  client.Reset();
  client.BeginPacket(kDataSetVerb);
  for (uint32_t offset = 0; offset < ring.HeaderLength(); offset += RingRecord::kWordSize) {
    add_word(DescriptionField(RecordWord{offset}), ring.Get(record, RecordWord{offset}));
  }
  add_word(kPositionField, record.position);
  add_word(kRecordLengthField, record.length);
  add_word(kPaddingField, record.padding);
  add_word(kDataLengthField, record.DataLength());
  add_address(kRecordAddressField, record.position);
  add_address(kDataAddressField, record.DataPosition());
  add_address(kAreaAddressField, 0);
  add_word(kWrapsField, record.DataLength() > ring.From(record.DataPosition()).size());
  const uint32_t shown = std::min<uint32_t>(record.DataLength(), kPacketHeaderSize);
  client.AddString(kFirstBytesField, ring.Bytes(record.DataPosition(), shown));
}

bool QueryExchangeRing_DescribeAt(const RingView& ring, uint32_t position, ZarnLibClient& client) {
  const RSLockSystem2 lock(ring.LockWord(), RSLockSystem2::Take::OrRecover);
  const std::optional<RingRecord> record = ring.FinishedRecordAt(position);
  if (record) QueryExchangeRing_DescribeRecord(ring, *record, client);
  return record.has_value();
}

}  // namespace quorvanta
