#include "protocol/transport/query_exchange/ring_view.h"

#include <algorithm>
#include <bit>

namespace quorvanta {
namespace {

constexpr int kPaddingShift = 29;
constexpr uint32_t kPaddingMask = 3;
constexpr uint32_t kBusyBit = 0x80000000;

}  // namespace

RingRecord RingRecord::FromLengthWord(uint32_t position, uint32_t word) {
  return {.position = position,
          .length = word & kLengthMask,
          .padding = word >> kPaddingShift & kPaddingMask,
          .busy = (word & kBusyBit) != 0};
}

uint32_t RingRecord::LengthWord() const {
  return length | padding << kPaddingShift | (busy ? kBusyBit : 0);
}

std::optional<RingView> RingView::At(std::span<uint8_t> memory, size_t offset,
                                     uint32_t data_offset) {
  if (offset % alignof(QueryExchangeRing) != 0) return std::nullopt;
  if (offset > memory.size() || memory.size() - offset < sizeof(QueryExchangeRing)) {
    return std::nullopt;
  }
  const auto header = reinterpret_cast<QueryExchangeRing*>(memory.data() + offset);
  const size_t size = header->size;
  if (!std::has_single_bit(size) || size < RingRecord::kOverhead) return std::nullopt;

  if (data_offset == 0) data_offset = header->data_offset;
  const size_t start = offset + data_offset;
  if (data_offset < sizeof(QueryExchangeRing) || start + size > memory.size()) return std::nullopt;
  return RingView(header, memory.subspan(start, size));
}

uint32_t RingView::HeaderLength() const {
  const uint32_t length = header_->record_header_length;
  if (length == 0) return RingRecord::kHeaderSize;
  return std::clamp(length, RingRecord::kWordSize, RingRecord::kHeaderSize);
}

std::string RingView::Bytes(uint32_t position, uint32_t count) const {
  std::string bytes(AsText(From(position)).substr(0, count));
  return bytes.append(AsText(data_).substr(0, count - bytes.size()));
}

uint32_t RingView::Word(uint32_t position) const {
  return *ByteReader(AsBytes(Bytes(position, RingRecord::kWordSize))).Read<uint32_t>();
}

uint32_t RingView::Get(const RingRecord& record, RecordWord word) const {
  const auto offset = static_cast<uint32_t>(word);
  return offset < HeaderLength() ? Word(record.position + offset) : 0;
}

void RingView::Set(const RingRecord& record, RecordWord word, uint32_t value) const {
  const auto offset = static_cast<uint32_t>(word);
  if (offset < HeaderLength()) {
    QueryExchangeRing_CopyBytes(*this, record.position + offset, BytesOf(value));
  }
}

bool RingView::InWindow(uint32_t position) const {
  // A position ahead of the write offset comes out as very far behind it.
  const uint32_t behind = header_->write_offset - position;
  return behind != 0 && behind <= Size();
}

RingRecord RingView::RecordAt(uint32_t position) const {
  return RingRecord::FromLengthWord(position, Word(position));
}

bool RingView::IsIntact(const RingRecord& record) const {
  return record.length > RingRecord::kOverhead + record.padding && record.length <= Size() &&
         record.length <= header_->write_offset - record.position &&
         Word(record.TrailerPosition()) == record.length;
}

std::optional<RingRecord> RingView::FinishedRecordAt(uint32_t position) const {
  if (!InWindow(position)) return std::nullopt;
  const RingRecord record = RecordAt(position);
  if (record.busy || !IsIntact(record)) return std::nullopt;
  return record;
}

void QueryExchangeRing_CopyBytes(const RingView& ring, uint32_t position, ByteSpan bytes) {
  const std::span<uint8_t> room = ring.From(position);
  const size_t first = std::min(bytes.size(), room.size());
  std::ranges::copy(bytes.first(first), room.begin());
  std::ranges::copy(bytes.subspan(first), ring.From(0).begin());
}

}  // namespace quorvanta
