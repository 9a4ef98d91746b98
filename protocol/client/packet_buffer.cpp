#include "protocol/client/packet_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "foundation/system/clock.h"
#include "foundation/system/random.h"
#include "protocol/diagnostics/guarded_memmove.h"

namespace quorvanta {
namespace {

constexpr size_t kFirstSlack = 8192;
constexpr size_t kLargestSlack = 13'100'000;

// Memory that is short may be free again a moment later, when another loader has finished.
std::string AllocatePatiently(size_t size) {
  constexpr int kRetries = 11;
  constexpr Milliseconds kShortestPause{10};
  constexpr int32_t kPauseJitterMask = 127;
  for (int retry = 0; retry < kRetries; ++retry) {
    try {
      return std::string(size, '\0');
    } catch (const std::bad_alloc&) {
      SleepFor(kShortestPause + Milliseconds(RSRandom() & kPauseJitterMask));
    }
  }
  return std::string(size, '\0');
}

void CopyBytes(uint8_t* destination, ByteSpan source) {
  if (!RSGuardedMemmove(destination, source.data(), std::ssize(source))) {
    throw std::length_error("Packet too large");
  }
}

}  // namespace

PacketBuffer& PacketBuffer::operator=(PacketBuffer&& other) noexcept {
  borrowed_ = std::exchange(other.borrowed_, nullptr);
  size_ = std::exchange(other.size_, 0);
  heap_ = std::exchange(other.heap_, {});
  inline_ = other.inline_;
  return *this;
}

void PacketBuffer::Assign(ByteSpan bytes) {
  Clear();
  const std::string replaced = MakeRoom(bytes.size(), /*slack=*/false);
  Append({bytes});
}

void PacketBuffer::Borrow(ByteSpan bytes) {
  borrowed_ = bytes.data();
  size_ = bytes.size();
}

void PacketBuffer::Adopt(std::string bytes) {
  if (bytes.size() < kInlineSize) return Assign(AsBytes(bytes));
  borrowed_ = nullptr;
  size_ = bytes.size();
  heap_ = std::move(bytes);
}

void PacketBuffer::Clear() { Borrow({}); }

void PacketBuffer::Append(std::initializer_list<ByteSpan> pieces) {
  size_t need = 0;
  for (const ByteSpan piece : pieces) need += piece.size();
  const std::string replaced = MakeRoom(need, /*slack=*/true);
  for (const ByteSpan piece : pieces) {
    CopyBytes(Storage() + size_, piece);
    size_ += piece.size();
  }
}

void PacketBuffer::Patch(size_t offset, uint32_t word) {
  if (offset + sizeof word > size_) throw std::out_of_range("Patch outside the packet");
  MakeRoom(0, /*slack=*/false);
  std::memcpy(Storage() + offset, &word, sizeof word);
}

std::span<uint8_t> PacketBuffer::Reserve(size_t need, bool slack) {
  MakeRoom(need, slack);
  return {Storage() + size_, need};
}

uint8_t* PacketBuffer::Storage() {
  return heap_.empty() ? inline_.data() : reinterpret_cast<uint8_t*>(heap_.data());
}

const uint8_t* PacketBuffer::Storage() const {
  return heap_.empty() ? inline_.data() : AsBytes(heap_).data();
}

// Growing by half keeps the cost of building a large packet in proportion to its size.
size_t PacketBuffer::Slack() const {
  const size_t half = Capacity() / 2;
  return half < kInlineSize ? kFirstSlack : std::min(half, kLargestSlack);
}

std::string PacketBuffer::MakeRoom(size_t need, bool slack) {
  const ByteSpan held = Bytes();
  const size_t total = size_ + need;
  std::string block;
  if (total > Capacity()) {
    block = AllocatePatiently(total + (slack ? Slack() : 0));
    heap_.swap(block);
  }
  if (held.data() != Storage()) CopyBytes(Storage(), held);
  borrowed_ = nullptr;
  return block;
}

}  // namespace quorvanta
