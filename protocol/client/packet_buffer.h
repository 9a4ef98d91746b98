#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "foundation/containers/byte_reader.h"

namespace quorvanta {

// The bytes of one request or reply. Small ones lie inside the object and large ones on the heap;
// borrowed ones stay where they are until the first change, which copies them. Throws when
// memory cannot be had. Belongs to one thread.
class PacketBuffer {
 public:
  static constexpr size_t kInlineSize = 400;

  PacketBuffer() = default;
  PacketBuffer(PacketBuffer&& other) noexcept { *this = std::move(other); }
  PacketBuffer& operator=(PacketBuffer&& other) noexcept;

  // Valid until the next change.
  ByteSpan Bytes() const { return {borrowed_ ? borrowed_ : Storage(), size_}; }
  size_t Capacity() const { return heap_.empty() ? kInlineSize : heap_.size(); }

  // Three ways to new contents. Borrowed bytes must outlive their use here.
  void Assign(ByteSpan bytes);
  void Borrow(ByteSpan bytes);
  void Adopt(std::string bytes);

  // Keeps the memory for the next packet.
  void Clear();

  // The pieces may lie in this buffer.
  void Append(std::initializer_list<ByteSpan> pieces);

  // Overwrites four of the bytes held.
  void Patch(size_t offset, uint32_t word);

  // Room for `need` more bytes behind those held, and with `slack` for later ones too. Commit takes
  // in as many of them as were filled.
  std::span<uint8_t> Reserve(size_t need, bool slack);
  void Commit(size_t filled) { size_ += filled; }

 private:
  uint8_t* Storage();
  const uint8_t* Storage() const;
  size_t Slack() const;

  // Gives back the block that was replaced, if any, for the caller to keep while it copies from it.
  std::string MakeRoom(size_t need, bool slack);

  const uint8_t* borrowed_ = nullptr;
  size_t size_ = 0;
  std::string heap_;  // A string, so that a response body can be taken over as it is.
  std::array<uint8_t, kInlineSize> inline_{};
};

}  // namespace quorvanta
