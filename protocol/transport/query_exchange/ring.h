// The query exchange: a road that the add-in never takes.
// The operations on a ring. Any thread of any process may call them. They take the ring's lock,
// except where it says otherwise.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/system/clock.h"
#include "protocol/packet/wire_format.h"
#include "protocol/transport/query_exchange/ring_view.h"

namespace quorvanta {

class ZarnLibClient;

// The verb of a request's record tells how far it has got.
inline constexpr std::string_view kQueuedVerb = "QERQ";
inline constexpr std::string_view kQueuedForManyVerb = "QERM";
inline constexpr std::string_view kStartedVerb = "QERS";
inline constexpr std::string_view kWorkingVerb = "QERW";
inline constexpr std::string_view kDoneVerb = "QERD";

// Adds the client's request as a record for the reader with that tag, and gives its position.
// Nothing for a record that would take three quarters of the ring. A ring that has no room after
// `patience` loses the records that are in the way.
std::optional<uint32_t> QueryExchangeRing_Write(const RingView& ring, const ZarnLibClient& client,
                                                uint32_t tag, Milliseconds patience);

// For a writer that holds the lock of a ring that stays full. False when it only had to step over
// what a dead writer left; true when it gave up all records.
bool QueryExchangeRing_Reclaim(const RingView& ring);

enum class StampClaimer { No, Yes };

// Replaces the bytes at `offset` in a record's data if they are the expected ones, with as many.
bool QueryExchangeRing_CompareAndSet(const RingView& ring, uint32_t position, ByteSpan expected,
                                     ByteSpan replacement, uint32_t offset, StampClaimer stamp);

// Offers a request that was claimed to the workers again.
bool QueryExchangeRing_Requeue(const RingView& ring, uint32_t position);

enum class RingRead {
  Empty = 0,
  Read = 1,
  OutsideWindow = 2,  // Or at something that is no record.
  Busy = 4,
  Skipped = 5,  // The record is somebody else's.
};

// Makes the record at `cursor` the client's request, and moves the cursor past it. A `tag` of 0
// reads everybody's records. Takes no lock.
RingRead QueryExchangeRing_Read(uint32_t& cursor, ZarnLibClient& client, const RingView& ring,
                                uint32_t tag = 0, ZarnLibClient* description = nullptr);

// The same for any finished record. False when there is none at `position`.
bool QueryExchangeRing_Peek(const RingView& ring, uint32_t position, ZarnLibClient& client);

// The field of a description that shows a word of the record's header.
constexpr FieldId DescriptionField(RecordWord word) {
  constexpr FieldId kFirstWordField = 200;
  return kFirstWordField + static_cast<uint32_t>(word) / RingRecord::kWordSize;
}

// Make the client's request a "DATS" packet about a record. DescribeRecord takes no lock.
void QueryExchangeRing_DescribeRecord(const RingView& ring, const RingRecord& record,
                                      ZarnLibClient& client);
bool QueryExchangeRing_DescribeAt(const RingView& ring, uint32_t position, ZarnLibClient& client);

}  // namespace quorvanta
