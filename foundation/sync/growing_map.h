#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/containers/spread.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/text/ascii.h"
#include "foundation/text/text_hash.h"

namespace quorvanta {

// Hashes the keys of a GrowingMap: texts, numbers, addresses and pairs of them.
struct GrowingMapHash {
  size_t operator()(std::string_view text) const { return HashOfText(0, text); }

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

// Whether a stored key is the one looked up. Texts are compared in place, where Wine's memcmp is a
// call that reads a byte at a time.
template <typename Key, typename KeyLike>
bool IsSameKey(const Key& key, const KeyLike& looked_up) {
  if constexpr (std::is_convertible_v<const Key&, std::string_view> &&
                std::is_convertible_v<const KeyLike&, std::string_view>) {
    return SameBytes(key, looked_up);
  } else {
    return key == looked_up;
  }
}

// A map whose entries are made on first use and never removed, so a reference to one lasts as long
// as the map. Any thread may call it; the entries look after their own locking. Many threads look
// up entries on every call, so finding one takes no lock and writes nothing: an entry is published
// whole, and never changes its place. The slots that point to the entries are hashed, and as they
// fill up they are copied into twice as many; a reader may still be in the old ones, which hold
// all that they ever held, so they are kept as long as the map.
//
// `Hash` takes whatever keys are looked up with, and gives equal ones the same hash. A stored key
// is never hashed again.
template <typename Key, typename Entry, typename Hash = GrowingMapHash>
class GrowingMap {
 public:
  GrowingMap() {
    tables_.push_back(std::make_unique<Table>(kFewestSlots));
    current_ = tables_.back().get();
  }
  GrowingMap(const GrowingMap&) = delete;
  GrowingMap& operator=(const GrowingMap&) = delete;
  ~GrowingMap() {
    for (const Node* node : Nodes()) delete node;
  }

  // Null when the key has no entry.
  template <typename KeyLike>
  const Entry* Find(const KeyLike& key) const {
    const Table& table = *current_.load(std::memory_order_acquire);
    const Node* const found = table.Find(Hash()(key), key);
    return found ? &found->entry : nullptr;
  }

  // The entry of the key, which is made from `arguments` when there is none.
  template <typename KeyLike, typename... Arguments>
  Entry& FindOrAdd(const KeyLike& key, Arguments&&... arguments) {
    return TryAdd(key, std::forward<Arguments>(arguments)...).first;
  }

  // The same, and whether the entry was made now.
  template <typename KeyLike, typename... Arguments>
  std::pair<Entry&, bool> TryAdd(const KeyLike& key, Arguments&&... arguments) {
    const size_t hash = Hash()(key);
    if (Node* const found = current_.load(std::memory_order_acquire)->Find(hash, key)) {
      return {found->entry, false};
    }

    const ExclusiveLock adding(lock_);
    if (Node* const found = tables_.back()->Find(hash, key)) return {found->entry, false};
    if (2 * (count_ + 1) > tables_.back()->size()) Grow();
    Node* const added = new Node(Key(key), std::forward<Arguments>(arguments)...);
    tables_.back()->Add(hash, added);
    ++count_;
    return {added->entry, true};
  }

  // Calls `visit(key, entry)` in the order of the keys. It must not use the map.
  template <typename Visitor>
  void ForEach(Visitor visit) const {
    std::vector<const Node*> nodes = Nodes();
    std::ranges::sort(nodes, std::less<>(), &Node::key);
    for (const Node* node : nodes) visit(node->key, node->entry);
  }

 private:
  static constexpr size_t kFewestSlots = 64;

  struct Node {
    template <typename... Arguments>
    explicit Node(Key made_key, Arguments&&... arguments)
        : key(std::move(made_key)), entry(std::forward<Arguments>(arguments)...) {}

    const Key key;
    Entry entry;
  };

  // The hash is written before the node is published, and never changes.
  struct Slot {
    std::atomic<Node*> node = nullptr;
    size_t hash = 0;
  };

  // Slots hashed open, a power of two of them, at most half of them taken.
  class Table {
   public:
    explicit Table(size_t slot_count)
        : slots_(std::make_unique<Slot[]>(slot_count)),
          last_(slot_count - 1),
          bits_(std::bit_width(uint64_t{last_})) {}

    size_t size() const { return last_ + 1; }

    template <typename KeyLike>
    Node* Find(size_t hash, const KeyLike& key) const {
      for (size_t at = FirstSlotOf(hash);; at = (at + 1) & last_) {
        Node* const node = slots_[at].node.load(std::memory_order_acquire);
        if (!node) return nullptr;
        if (slots_[at].hash == hash && IsSameKey(node->key, key)) return node;
      }
    }

    // For one thread at a time, and a node that is in none of the slots.
    void Add(size_t hash, Node* node) {
      size_t at = FirstSlotOf(hash);
      while (slots_[at].node.load(std::memory_order_relaxed)) at = (at + 1) & last_;
      slots_[at].hash = hash;
      slots_[at].node.store(node, std::memory_order_release);
    }

    template <typename Visitor>
    void ForEachSlot(Visitor visit) const {
      for (size_t at = 0; at <= last_; ++at) {
        if (Node* const node = slots_[at].node.load(std::memory_order_acquire)) {
          visit(slots_[at].hash, node);
        }
      }
    }

   private:
    // Spreads hashes whose low bits vary little, such as those of addresses, over the slots.
    size_t FirstSlotOf(size_t hash) const { return PlaceAmong(hash, bits_); }

    const std::unique_ptr<Slot[]> slots_;
    const size_t last_;
    const int bits_;  // Of the slots' places.
  };

  // Under the lock. The larger table is owned before readers are sent to it, so a failure to keep
  // it leaves them in the full one.
  void Grow() {
    const Table& full = *tables_.back();
    auto larger = std::make_unique<Table>(2 * full.size());
    full.ForEachSlot([&larger](size_t hash, Node* node) { larger->Add(hash, node); });
    tables_.push_back(std::move(larger));
    current_.store(tables_.back().get(), std::memory_order_release);
  }

  std::vector<const Node*> Nodes() const {
    std::vector<const Node*> nodes;
    current_.load(std::memory_order_acquire)->ForEachSlot([&nodes](size_t, const Node* node) {
      nodes.push_back(node);
    });
    return nodes;
  }

  SlimLock lock_;                               // Taken only to add.
  std::vector<std::unique_ptr<Table>> tables_;  // Under the lock. The last is the current one.
  std::atomic<Table*> current_;
  size_t count_ = 0;  // Under the lock.
};

}  // namespace quorvanta
