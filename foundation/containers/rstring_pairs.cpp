/*
 * Keeps the value's bytes in the inline array below 100 bytes and in the RString from there on.
 * The length alone tells which of the two holds them, so every change stores the bytes first and
 * the length last.
 */
#include "foundation/containers/rstring_pairs.h"

#include <cstring>

#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

std::string_view CountedOrTerminated(const char* bytes, int count) {
  return bytes && count >= 0 ? std::string_view(bytes, count) : ViewOf(bytes);
}

}  // namespace

std::string_view RStringPairs::Value() const {
  return IsLong() ? long_value_.View() : std::string_view(short_value_.data(), length_);
}

void RStringPairs::SetValue(const char* bytes, int count) {
  SetValue(CountedOrTerminated(bytes, count));
}

void RStringPairs::SetValue(std::string_view value) {
  if (value.size() >= kLongLength) {
    long_value_.Assign(value);
  } else if (!value.empty()) {
    // Skipped for an empty view, whose pointer may be null: memmove must not get one even for no
    // bytes.
    std::memmove(short_value_.data(), value.data(), value.size());
  }
  length_ = value.size();
}

void RStringPairs::SetValue(const RString& value) {
  if (value.View().size() < kLongLength) return SetValue(value.View());
  long_value_ = value;
  length_ = long_value_.View().size();
}

void RStringPairs::AppendValue(const char* bytes, int count) {
  AppendValue(CountedOrTerminated(bytes, count));
}

void RStringPairs::AppendValue(std::string_view more) {
  if (length_ + more.size() < kLongLength) {
    more.copy(short_value_.data() + length_, more.size());
  } else {
    // Still judged by the old length: 60 bytes and 40 more make 100, so the 60 are copied over
    // before the 40 follow.
    if (!IsLong()) long_value_.Assign(Value());
    long_value_.Append(more);
  }
  length_ += more.size();
}

}  // namespace quorvanta
