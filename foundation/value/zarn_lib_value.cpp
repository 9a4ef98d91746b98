// How a value keeps its data.
#include "foundation/value/zarn_lib_value.h"

#include <algorithm>
#include <cstring>

#include "foundation/system/global_memory.h"

namespace quorvanta {

ZarnLibValue& ZarnLibValue::operator=(const ZarnLibValue& other) {
  if (other.OwnsBlock()) {
    SetStored(other.kind_, other.subtype_, other.GetText());
  } else if (this != &other) {
    AdoptData(other);
  }
  return *this;
}

ZarnLibValue& ZarnLibValue::operator=(ZarnLibValue&& other) noexcept {
  if (this != &other) {
    AdoptData(other);
    other.size_ = 0;
  }
  return *this;
}

// Copies the tags and the part of the data area that is in use. A block changes hands.
void ZarnLibValue::AdoptData(const ZarnLibValue& other) {
  Become(other.kind_, other.subtype_);
  size_ = other.size_;
  if (OwnsBlock()) {
    data_.block = other.data_.block;
  } else if (size_ > 0) {
    std::memcpy(data_.bytes, other.data_.bytes, size_ + 1);
  } else if (HoldsInteger()) {
    data_.integer = other.data_.integer;
  } else if (kind_ == ZarnLibValueKind::Double) {
    data_.real = other.data_.real;
  } else if (HoldsTime()) {
    data_.time = other.data_.time;
  }
}

void ZarnLibValue::Copy(const ZarnLibValue& source) {
  if (source.HoldsTextOrBlob()) {
    SetStored(source.kind_, ValueSubtype::Text, source.GetText());
  } else if (source.IsNull() || source.HoldsNumber() || source.HoldsTime()) {
    *this = source;
  }
}

void ZarnLibValue::Clear() {
  ReleaseBytes();
  if (HoldsInteger()) data_.integer = 0;
  if (kind_ == ZarnLibValueKind::Double) data_.real = 0;
  if (HoldsTime()) data_.time = {};
}

void ZarnLibValue::FreeBlock() { RSGlobalFree(data_.block); }

void ZarnLibValue::SetTime(ZarnLibValueKind kind, const CalendarTime& time) {
  Become(kind, HasDateSubtype() ? subtype_ : ValueSubtype::None);
  data_.time = time;
}

void ZarnLibValue::SetStored(ZarnLibValueKind kind, ValueSubtype subtype, std::string_view bytes) {
  GlobalBlock<char> block;
  if (bytes.size() > kMaxInlineLength) block = AllocateGlobalBlock<char>(bytes.size() + 1);

  // Freed only on the way out, because `bytes` may lie in it.
  const GlobalBlock<char> old_block(OwnsBlock() ? data_.block : nullptr);
  char* const target = block ? block.get() : data_.bytes;
  if (!bytes.empty()) std::memmove(target, bytes.data(), bytes.size());
  target[bytes.size()] = '\0';

  if (block) data_.block = block.release();
  kind_ = kind;
  subtype_ = subtype;
  size_ = bytes.size();
}

ByteSpan ZarnLibValue::GetDataByKind() const {
  if (HoldsBytes()) return GetData();
  if (!HoldsNumber()) return {};
  return {reinterpret_cast<const uint8_t*>(&data_),
          kind_ == ZarnLibValueKind::Int32 ? sizeof(int32_t) : sizeof(int64_t)};
}

void ZarnLibValue::CopyBytesTo(std::span<uint32_t> buffer) const {
  if (IsNull() || kind_ == ZarnLibValueKind::Int32) std::ranges::fill(buffer, 0);
  if (kind_ != ZarnLibValueKind::Int32 && !HoldsTextOrBlob()) return;
  const ByteSpan bytes = GetDataByKind();
  std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size_bytes()),
              reinterpret_cast<uint8_t*>(buffer.data()));
}

}  // namespace quorvanta
