#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace quorvanta {

// 32-bit integers in the order they were added. It grows by chunks and never moves a value.
// Has no lock of its own.
class RLongArray {
 public:
  void Add(int32_t value) { values_.push_back(value); }
  bool Contains(int32_t value) const { return std::ranges::find(values_, value) != values_.end(); }

  size_t size() const { return values_.size(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

 private:
  std::deque<int32_t> values_;
};

}  // namespace quorvanta
