// The query exchange: a road that the add-in never takes.
// The layout of a ring in shared memory, and checked access to it.
//
// Records lie back to back in a data area whose end continues at its start. A position counts bytes
// since the ring was made, so it also tells the lap. A record is a header of nine words, its data,
// padding to a whole word, and its length once more.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/containers/byte_reader.h"

namespace quorvanta {

struct QueryExchangeRing {
  std::array<uint32_t, 2> reserved;
  std::array<uint32_t, 2> lock_word;  // In halves, as a ring need not lie on a 64-bit boundary.
  std::atomic<uint32_t> write_offset;

  // The oldest record that must not be overwritten. While it equals the write offset it moves along
  // with it, and a reader has one lap to keep up.
  std::atomic<uint32_t> window_start;

  std::atomic<uint32_t> records_written;
  std::atomic<uint32_t> wraps;
  uint32_t size;                  // Of the data area; a power of two.
  uint32_t whole_packets;         // 0 when records leave out the packet's verb and length.
  uint32_t record_header_length;  // How much of a record's header is in use; 0 is all.
  uint32_t data_offset;           // From the start of this header.
  uint32_t spare;
  std::atomic<uint32_t> acknowledgements;
};
static_assert(sizeof(QueryExchangeRing) == 56);

// The words of a record's header, by their offsets.
enum class RecordWord : uint32_t {
  Length = 0,
  WriterProcess = 4,
  WriterThread = 8,
  Tick = 12,
  Spare = 16,
  Tag = 20,  // The addressee, or 0 for everybody.
  ClaimerProcess = 24,
  ClaimerThread = 28,
  Retries = 32,
};

// Where a record lies, and what its first word says.
struct RingRecord {
  static constexpr uint32_t kWordSize = sizeof(uint32_t);
  static constexpr uint32_t kHeaderSize = 36;
  static constexpr uint32_t kOverhead = kHeaderSize + kWordSize;
  static constexpr uint32_t kLengthMask = 0x0FFFFFFF;  // The bits of the first word that count.

  static RingRecord FromLengthWord(uint32_t position, uint32_t word);
  uint32_t LengthWord() const;

  uint32_t DataPosition() const { return position + kHeaderSize; }
  uint32_t DataLength() const { return length - kOverhead - padding; }
  uint32_t TrailerPosition() const { return End() - kWordSize; }
  uint32_t End() const { return position + length; }

  uint32_t position = 0;
  uint32_t length = 0;
  uint32_t padding = 0;
  bool busy = false;  // Still being written.
};

// One ring. Whatever other processes write into it, no access leaves its data area. A view takes no
// lock, and any thread may use it.
class RingView {
 public:
  // The ring whose header lies at `offset`; a `data_offset` overrides the header's. Nothing unless
  // the header makes sense and all of the ring lies inside `memory`.
  static std::optional<RingView> At(std::span<uint8_t> memory, size_t offset,
                                    uint32_t data_offset = 0);

  QueryExchangeRing& Header() const { return *header_; }
  uint64_t* LockWord() const { return reinterpret_cast<uint64_t*>(header_->lock_word.data()); }
  uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }
  uint32_t HeaderLength() const;

  // The bytes from `position` to the end of the data area.
  std::span<uint8_t> From(uint32_t position) const { return data_.subspan(position % Size()); }

  // `count` is no more than the ring's size.
  std::string Bytes(uint32_t position, uint32_t count) const;
  uint32_t Word(uint32_t position) const;

  // A word that this ring's records do not use reads as 0 and is not written.
  uint32_t Get(const RingRecord& record, RecordWord word) const;
  void Set(const RingRecord& record, RecordWord word, uint32_t value) const;

  // True when `position` has been written, and not yet overwritten.
  bool InWindow(uint32_t position) const;

  // What lies there, which may be anything until IsIntact has passed it.
  RingRecord RecordAt(uint32_t position) const;
  bool IsIntact(const RingRecord& record) const;

  // The record at `position` when it is in the window, intact and not busy.
  std::optional<RingRecord> FinishedRecordAt(uint32_t position) const;

 private:
  RingView(QueryExchangeRing* header, std::span<uint8_t> data) : header_(header), data_(data) {}

  QueryExchangeRing* header_;
  std::span<uint8_t> data_;
};

// Copies no more than the ring's size into it, going on at its start where they pass its end.
void QueryExchangeRing_CopyBytes(const RingView& ring, uint32_t position, ByteSpan bytes);

}  // namespace quorvanta
