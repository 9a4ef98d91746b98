#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/text/rstring.h"

namespace quorvanta {

// A name with a value that needs no allocation while it is short. Belongs to one thread.
class RStringPairs {
 public:
  std::string_view Value() const;

  // A negative count stands for the length of the C string.
  void SetValue(const char* bytes, int count = -1);
  void SetValue(std::string_view value);
  void SetValue(const RString& value);
  void AppendValue(const char* bytes, int count = -1);
  void AppendValue(std::string_view more);

  std::string name;
  bool emitted = false;  // For a user that must write each record out once.

 private:
  static constexpr size_t kLongLength = 100;

  bool IsLong() const { return length_ >= kLongLength; }

  size_t length_ = 0;
  std::array<char, kLongLength> short_value_{};
  RString long_value_{RString::Options{.grow_step = 0}};
};

}  // namespace quorvanta
