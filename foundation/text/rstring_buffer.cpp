#include "foundation/text/rstring_buffer.h"

#include <cstring>
#include <new>

#include "foundation/system/global_memory.h"

namespace quorvanta {

RStringBuffer RStringBuffer::TryAllocate(size_t capacity) {
  RStringBuffer buffer;
  if (capacity > kMaxCapacity) return buffer;
  if (void* const memory = RSGlobalAlloc(sizeof(Block) + capacity + 1)) {
    buffer.block_ = new (memory) Block{.capacity = capacity};
    buffer.Truncate(0);
  }
  return buffer;
}

RStringBuffer::RStringBuffer(const RStringBuffer& other) : block_(other.block_) {
  if (block_) ++block_->references;
}

RStringBuffer::~RStringBuffer() {
  if (block_ && --block_->references == 0) RSGlobalFree(block_);
}

void RStringBuffer::Append(std::string_view text) {
  text.copy(block_->Area() + block_->end, text.size());
  Truncate(View().size() + text.size());
}

void RStringBuffer::Truncate(size_t length) {
  block_->end = block_->start + length;
  block_->Area()[block_->end] = '\0';
}

void RStringBuffer::MoveToFront() {
  const std::string_view text = View();
  std::memmove(block_->Area(), text.data(), text.size());
  block_->start = 0;
  Truncate(text.size());
}

}  // namespace quorvanta
