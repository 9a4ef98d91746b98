#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// Hashes the keys of a GrowingMap: texts, numbers, addresses and pairs of them.
struct GrowingMapHash {
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }

  template <typename Scalar>
  requires std::is_arithmetic_v<Scalar> || std::is_pointer_v<Scalar> size_t
  operator()(Scalar value) const {
    return std::hash<Scalar>()(value);
  }

  template <typename First, typename Second>
  size_t operator()(const std::pair<First, Second>& pair) const {
    return (*this)(pair.first) * 31 + (*this)(pair.second);
  }
};

// A map whose entries are made on first use and never removed, so a reference to one lasts as long
// as the map. Any thread may call it; the entries look after their own locking. Many threads look
// up the same few entries on every call, so finding one takes no lock and writes nothing: an entry
// is published whole, and never changes its place.
template <typename Key, typename Entry>
class GrowingMap {
 public:
  GrowingMap() = default;
  GrowingMap(const GrowingMap&) = delete;
  GrowingMap& operator=(const GrowingMap&) = delete;
  ~GrowingMap() {
    for (std::atomic<Node*>& bucket : buckets_) {
      for (const Node* node = bucket.load(); node;) delete std::exchange(node, node->next);
    }
  }

  // The entry of the key, which is made from `arguments` when there is none.
  template <typename KeyLike, typename... Arguments>
  Entry& FindOrAdd(const KeyLike& key, Arguments&&... arguments) {
    std::atomic<Node*>& bucket = BucketOf(key);
    if (Node* const found = Find(bucket.load(std::memory_order_acquire), key)) return found->entry;

    const ExclusiveLock adding(lock_);
    Node* const first = bucket.load(std::memory_order_relaxed);
    if (Node* const found = Find(first, key)) return found->entry;
    Node* const added = new Node(Key(key), first, std::forward<Arguments>(arguments)...);
    bucket.store(added, std::memory_order_release);
    return added->entry;
  }

  // Calls `visit(key, entry)` in the order of the keys. It must not use the map.
  template <typename Visitor>
  void ForEach(Visitor visit) const {
    std::vector<const Node*> nodes;
    for (const std::atomic<Node*>& bucket : buckets_) {
      for (const Node* node = bucket.load(std::memory_order_acquire); node; node = node->next) {
        nodes.push_back(node);
      }
    }
    std::ranges::sort(nodes, std::less<>(), &Node::key);
    for (const Node* node : nodes) visit(node->key, node->entry);
  }

 private:
  static constexpr int kBucketBits = 6;

  struct Node {
    template <typename... Arguments>
    Node(Key made_key, Node* following, Arguments&&... arguments)
        : key(std::move(made_key)), next(following), entry(std::forward<Arguments>(arguments)...) {}

    const Key key;
    Node* const next;
    Entry entry;
  };

  template <typename KeyLike>
  static Node* Find(Node* node, const KeyLike& key) {
    while (node && !(node->key == key)) node = node->next;
    return node;
  }

  // Spreads keys whose low bits vary little, such as addresses, over the buckets.
  template <typename KeyLike>
  std::atomic<Node*>& BucketOf(const KeyLike& key) {
    constexpr uint64_t kGoldenRatio = 0x9E37'79B9'7F4A'7C15;
    const uint64_t mixed = GrowingMapHash()(key) * kGoldenRatio;
    return buckets_[mixed >> (std::numeric_limits<uint64_t>::digits - kBucketBits)];
  }

  SlimLock lock_;  // Taken only to add.
  std::array<std::atomic<Node*>, size_t{1} << kBucketBits> buckets_{};
};

}  // namespace quorvanta
