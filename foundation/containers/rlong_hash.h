#pragma once

#include <cstdint>
#include <unordered_map>

#include "foundation/containers/ownership.h"

namespace quorvanta {

// Objects by 32-bit key. Keys are never removed. Has no lock of its own.
template <typename T>
class RLongHash {
 public:
  explicit RLongHash(Ownership ownership = Ownership::Borrowed) : ownership_(ownership) {}
  RLongHash(const RLongHash&) = delete;
  RLongHash& operator=(const RLongHash&) = delete;
  ~RLongHash() {
    for (const auto& [key, value] : values_) Drop(value);
  }

  // Null when the key is not there.
  T* Find(int32_t key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : found->second;
  }

  // Replaces the value that the key had.
  void Insert(int32_t key, T* value) {
    T*& stored = values_[key];
    if (stored != value) Drop(stored);
    stored = value;
  }

 private:
  void Drop(T* value) const {
    if (ownership_ == Ownership::Owned) delete value;
  }

  const Ownership ownership_;
  std::unordered_map<int32_t, T*> values_;
};

}  // namespace quorvanta
