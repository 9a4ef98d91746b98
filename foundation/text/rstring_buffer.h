#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace quorvanta {

// A counted reference to the block that holds an RString's text, or to no block. A NUL always
// follows the text.
//
// One reference belongs to one thread at a time. References on different threads may share a block,
// which needs no lock because only its sole owner ever changes it.
class RStringBuffer {
 public:
  static constexpr size_t kMaxCapacity = INT32_MAX;

  // An empty block with room for `capacity` bytes. No block when there is no memory for it.
  static RStringBuffer TryAllocate(size_t capacity);

  constexpr RStringBuffer() = default;
  RStringBuffer(const RStringBuffer& other);
  RStringBuffer(RStringBuffer&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  RStringBuffer& operator=(RStringBuffer other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~RStringBuffer();

  explicit operator bool() const { return block_ != nullptr; }

  std::string_view View() const {
    if (!block_) return "";
    return {block_->Area() + block_->start, block_->end - block_->start};
  }
  size_t Capacity() const { return block_ ? block_->capacity : 0; }
  bool IsShared() const { return block_ && block_->references > 1; }

  // Whether `count` more bytes can be appended where the text is.
  bool HasRoomFor(size_t count) const {
    return block_ && !IsShared() && count < block_->capacity - block_->end;
  }

  // The rest is for the sole owner of a block, who keeps within the text and the capacity.
  std::span<char> Bytes() { return {block_->Area() + block_->start, View().size()}; }
  void Append(std::string_view text);
  void Truncate(size_t length);
  void SkipFront(size_t count) { block_->start += count; }
  void MoveToFront();

 private:
  // The text area follows in the same allocation, with one byte beyond `capacity` for the NUL.
  struct Block {
    char* Area() { return reinterpret_cast<char*>(this + 1); }

    const size_t capacity;
    size_t start = 0;
    size_t end = 0;
    std::atomic<int32_t> references = 1;
  };

  Block* block_ = nullptr;
};

}  // namespace quorvanta
