// RString: sharing, growth, assigning and appending.
#include "foundation/text/rstring.h"

#include <algorithm>
#include <new>

#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

// A string that has outgrown a block once is likely to go on growing.
constexpr int kBusyGrowStep = 5000;
// A long string grows by a third and a little more, until it is so long that a third is too much.
constexpr size_t kGrowthDivisor = 3;
constexpr int kGrowthMargin = 1000;
constexpr size_t kSteadyGrowthCapacity = 100'000'000;

std::string_view BytesAt(const char* bytes, ptrdiff_t count) {
  return bytes && count > 0 ? std::string_view(bytes, static_cast<size_t>(count)) : "";
}

RStringBuffer Allocate(size_t capacity) {
  RStringBuffer buffer = RStringBuffer::TryAllocate(capacity);
  if (!buffer) throw std::bad_alloc();
  return buffer;
}

}  // namespace

RString::RString(const Options& options)
    : trim_by_offset_(options.trim_by_offset),
      utf8_(options.utf8),
      grow_step_(std::max(options.grow_step, 0)) {}

RString& RString::operator=(const RString& other) noexcept {
  if (this == &other) return *this;
  RStringBuffer shared = other.Share();
  const ExclusiveLock lock(lock_);
  cached_long_ = std::nullopt;
  buffer_ = std::move(shared);
  return *this;
}

int RString::GetLength() const {
  const SharedLock lock(lock_);
  return static_cast<int>(View().size());
}

int RString::GetCapacity() const {
  const SharedLock lock(lock_);
  return static_cast<int>(buffer_.Capacity());
}

char RString::GetAt(int index) const {
  const SharedLock lock(lock_);
  return index >= 0 && index < std::ssize(View()) ? View()[index] : '\0';
}

void RString::SetAt(int index, char byte) {
  const ExclusiveLock lock(lock_);
  if (index < 0 || index >= std::ssize(View())) return;
  DetachLocked();
  buffer_.Bytes()[index] = byte;
}

void RString::Assign(std::string_view text) {
  const ExclusiveLock lock(lock_);
  AssignLocked(text);
}

void RString::Assign(const char* text) { Assign(ViewOf(text)); }

void RString::Assign(const char* bytes, int count) { Assign(BytesAt(bytes, count)); }

void RString::Assign(const char* begin, const char* end) { Assign(BytesAt(begin, end - begin)); }

void RString::Append(std::string_view text) {
  if (text.empty()) return;
  const ExclusiveLock lock(lock_);
  if (!buffer_) return AssignLocked(text);
  cached_long_ = std::nullopt;
  if (buffer_.HasRoomFor(text.size())) return buffer_.Append(text);

  if (grow_step_ == 0) grow_step_ = kDefaultGrowStep;
  RStringBuffer larger = AllocateWithSpareRoom(View().size() + text.size());
  larger.Append(View());
  larger.Append(text);
  buffer_ = std::move(larger);
  AdaptGrowStep();
}

void RString::Append(const char* bytes, int count) { Append(BytesAt(bytes, count)); }

void RString::AppendIfNotEmpty(const char* text) { Append(ViewOf(text)); }

RString& RString::operator+=(const RString& other) { return *this += other.Share().View(); }

RString& RString::operator+=(std::string_view text) {
  Append(text);
  return *this;
}

RString& RString::operator+=(const char* text) { return *this += ViewOf(text); }

RString& RString::operator+=(char byte) { return *this += std::string_view(&byte, 1); }

void RString::Detach() {
  const ExclusiveLock lock(lock_);
  DetachLocked();
}

void RString::Empty() {
  const ExclusiveLock lock(lock_);
  DetachLocked();
  if (buffer_) buffer_.Truncate(0);
}

void RString::Terminate() {
  const ExclusiveLock lock(lock_);
  const size_t length = View().size();
  if (c_str()[length] == '\0') return;
  DetachLocked();
  if (buffer_) buffer_.Truncate(length);
}

RStringBuffer RString::Share() const {
  const SharedLock lock(lock_);
  return buffer_;
}

void RString::AssignLocked(std::string_view text) {
  RStringBuffer fresh;
  if (!text.empty()) {
    fresh = AllocateWithSpareRoom(text.size());
    fresh.Append(text);
  }
  cached_long_ = std::nullopt;
  buffer_ = std::move(fresh);
}

void RString::DetachLocked() {
  cached_long_ = std::nullopt;
  if (!buffer_.IsShared()) return;
  RStringBuffer own;
  if (!View().empty()) {
    own = Allocate(View().size());
    own.Append(View());
  }
  buffer_ = std::move(own);
}

RStringBuffer RString::AllocateWithSpareRoom(size_t length) {
  if (RStringBuffer roomy = RStringBuffer::TryAllocate(length + grow_step_)) return roomy;
  if (grow_step_ <= kBusyGrowStep) throw std::bad_alloc();
  RStringBuffer modest = Allocate(length + kDefaultGrowStep);
  grow_step_ = kDefaultGrowStep;
  return modest;
}

void RString::AdaptGrowStep() {
  const size_t capacity = buffer_.Capacity();
  const auto share = static_cast<int>(capacity / kGrowthDivisor);
  if (grow_step_ < share && capacity < kSteadyGrowthCapacity) grow_step_ = share + kGrowthMargin;
  if (grow_step_ == kDefaultGrowStep) grow_step_ = kBusyGrowStep;
}

}  // namespace quorvanta
