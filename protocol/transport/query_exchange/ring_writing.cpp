#include <algorithm>

#include "foundation/sync/atomics.h"
#include "foundation/sync/rs_lock_system2.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/ring.h"

namespace quorvanta {
namespace {

constexpr uint32_t kMostRetries = 255;

// No writer takes three quarters of a ring, and a record that claims more than seven eighths is
// damage.
bool IsTooLongToWrite(const RingView& ring, size_t length) {
  return length >= ring.Size() / 4 * 3 || length > RingRecord::kLengthMask;
}

bool IsTooLongToBelieve(const RingView& ring, size_t length) {
  return length > ring.Size() / 8 * 7;
}

bool HasRoom(const RingView& ring, uint32_t length) {
  const uint32_t held = ring.Header().write_offset - ring.Header().window_start;
  return held <= ring.Size() - length;
}

void MakeRoom(const RingView& ring, uint32_t length, Milliseconds patience) {
  constexpr Milliseconds kPause{20};
  const TickTime end = TickClock::now() + patience;
  while (!HasRoom(ring, length) && TickClock::now() < end) SleepFor(kPause);
  // Every round gives up at least one record.
  while (!HasRoom(ring, length)) QueryExchangeRing_Reclaim(ring);
}

void WriteHeaderAndTrailer(const RingView& ring, const RingRecord& record, uint32_t tag) {
  QueryExchangeRing_CopyBytes(ring, record.TrailerPosition(), BytesOf(record.length));
  ring.Set(record, RecordWord::WriterProcess, GetCurrentProcessId());
  ring.Set(record, RecordWord::WriterThread, GetCurrentThreadId());
  ring.Set(record, RecordWord::Tick, GetTickCount());
  ring.Set(record, RecordWord::Tag, tag);
  for (const RecordWord word : {RecordWord::Spare, RecordWord::ClaimerProcess,
                                RecordWord::ClaimerThread, RecordWord::Retries}) {
    ring.Set(record, word, 0);
  }
}

void MarkBusy(const RingView& ring, RingRecord record, bool busy) {
  record.busy = busy;
  RSMemoryFence();
  ring.Set(record, RecordWord::Length, record.LengthWord());
}

void Append(const RingView& ring, const RingRecord& record, ByteSpan data, uint32_t tag) {
  // The write offset moves before anything else is overwritten. That is how a reader of the last
  // lap, who holds no lock, can tell afterwards whether what it copied was whole.
  QueryExchangeRing& header = ring.Header();
  MarkBusy(ring, record, true);
  header.write_offset = record.End();
  WriteHeaderAndTrailer(ring, record, tag);
  QueryExchangeRing_CopyBytes(ring, record.DataPosition(), data);
  MarkBusy(ring, record, false);

  ++header.records_written;
  uint32_t start_when_empty = record.position;
  header.window_start.compare_exchange_strong(start_when_empty, record.End());
  if (record.length >= ring.From(record.position).size()) ++header.wraps;
}

bool HoldsOnlyIntactRecords(const RingView& ring, uint32_t start, uint32_t end) {
  for (uint32_t position = start; position != end;) {
    const RingRecord record = ring.RecordAt(position);
    if (!ring.InWindow(position) || !ring.IsIntact(record)) return false;
    if (IsTooLongToBelieve(ring, record.length)) return false;
    position = record.End();
  }
  return true;
}

bool Replace(const RingView& ring, const RingRecord& record, uint32_t offset, ByteSpan expected,
             ByteSpan replacement) {
  if (expected.size() != replacement.size()) return false;
  if (offset + expected.size() > record.DataLength()) return false;
  const uint32_t position = record.DataPosition() + offset;
  if (ring.Bytes(position, static_cast<uint32_t>(expected.size())) != AsText(expected)) {
    return false;
  }
  QueryExchangeRing_CopyBytes(ring, position, replacement);
  return true;
}

}  // namespace

std::optional<uint32_t> QueryExchangeRing_Write(const RingView& ring, const ZarnLibClient& client,
                                                uint32_t tag, Milliseconds patience) {
  QueryExchangeRing& header = ring.Header();
  if (header.record_header_length == 0) header.record_header_length = RingRecord::kHeaderSize;
  const ByteSpan packet = client.GetTxBuffer();
  const ByteSpan data = header.whole_packets ? packet : FieldsOf(packet);
  if (data.empty()) return header.write_offset.load();

  const size_t padding = -data.size() % RingRecord::kWordSize;
  const size_t length = RingRecord::kOverhead + data.size() + padding;
  if (IsTooLongToWrite(ring, length)) return std::nullopt;

  const RSLockSystem2 lock(ring.LockWord(), RSLockSystem2::Take::OrRecover);
  const RingRecord record{.position = header.write_offset,
                          .length = static_cast<uint32_t>(length),
                          .padding = static_cast<uint32_t>(padding)};
  MakeRoom(ring, record.length, patience);
  Append(ring, record, data, tag);
  return record.position;
}

bool QueryExchangeRing_Reclaim(const RingView& ring) {
  QueryExchangeRing& header = ring.Header();
  const uint32_t start = header.window_start;
  const uint32_t end = header.write_offset;
  const RingRecord oldest = ring.RecordAt(start);
  if (start == end || !oldest.busy || !HoldsOnlyIntactRecords(ring, start, end)) {
    header.window_start = end;
    return true;
  }

  // Writers hold the lock until they have finished, so this one is dead.
  MarkBusy(ring, oldest, false);
  uint32_t position = oldest.End();
  while (const std::optional<RingRecord> record = ring.FinishedRecordAt(position)) {
    position = record->End();
  }
  header.window_start = position;
  return false;
}

bool QueryExchangeRing_CompareAndSet(const RingView& ring, uint32_t position, ByteSpan expected,
                                     ByteSpan replacement, uint32_t offset, StampClaimer stamp) {
  const RSLockSystem2 lock(ring.LockWord(), RSLockSystem2::Take::OrRecover);
  const std::optional<RingRecord> record = ring.FinishedRecordAt(position);
  if (!record || !Replace(ring, *record, offset, expected, replacement)) return false;
  if (stamp == StampClaimer::Yes && ring.HeaderLength() == RingRecord::kHeaderSize) {
    ring.Set(*record, RecordWord::ClaimerProcess, GetCurrentProcessId());
    ring.Set(*record, RecordWord::ClaimerThread, GetCurrentThreadId());
  }
  return true;
}

bool QueryExchangeRing_Requeue(const RingView& ring, uint32_t position) {
  const RSLockSystem2 lock(ring.LockWord(), RSLockSystem2::Take::OrRecover);
  const std::optional<RingRecord> record = ring.FinishedRecordAt(position);
  if (!record) return false;

  const uint32_t retries = ring.Get(*record, RecordWord::Retries);
  ring.Set(*record, RecordWord::Retries, std::min(retries, kMostRetries - 1) + 1);
  ring.Set(*record, RecordWord::ClaimerProcess, 0);
  ring.Set(*record, RecordWord::ClaimerThread, 0);
  for (const std::string_view verb : {kStartedVerb, kWorkingVerb}) {
    Replace(ring, *record, 0, AsBytes(verb), AsBytes(kQueuedVerb));
  }
  return true;
}

}  // namespace quorvanta
