#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvanta {

// Pairs of an id and a value, and their compact text. That is a 'b', then for each pair the id as
// eight hexadecimal digits and the value in one of four forms:
//
//   (nothing)          0
//   $77|               77
//   *3123|             123 with four zeros: the first digit is one less than their count
//   GGGGGGEODKALHGGG   any other, in hexadecimal with G to P for the digits 0 to 9
class ZarnLibKeyList {
 public:
  struct Entry {
    uint32_t id = 0;
    int64_t value = 0;

    bool operator==(const Entry&) const = default;
  };

  // One more entry, all 0. The reference lasts until the next change.
  Entry& Reserve() { return entries_.emplace_back(); }
  const std::vector<Entry>& Entries() const { return entries_; }

  // Replaces the entries. Any text will do: one that is no key list has none.
  void Parse(std::string_view text);

  // The text that a buffer of `size` characters can hold with its terminator. Each entry that no
  // longer fits is left out. An empty list has no 'b'.
  std::string Format(size_t size, bool quoted) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace quorvanta
