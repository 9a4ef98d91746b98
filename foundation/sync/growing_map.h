#pragma once

#include <map>
#include <utility>

#include "foundation/sync/slim_lock.h"

namespace quorvanta {

// An ordered map whose entries are made on first use and never removed, so a reference to one
// lasts as long as the map. Any thread may call it; the entries look after their own locking.
template <typename Key, typename Entry>
class GrowingMap {
 public:
  // The entry of the key, which is made from `arguments` when there is none.
  template <typename KeyLike, typename... Arguments>
  Entry& FindOrAdd(const KeyLike& key, Arguments&&... arguments) {
    {
      const SharedLock reading(lock_);
      if (const auto found = entries_.find(key); found != entries_.end()) return found->second;
    }
    const ExclusiveLock adding(lock_);
    return entries_.try_emplace(Key(key), std::forward<Arguments>(arguments)...).first->second;
  }

  // Calls `visit(key, entry)` in the order of the keys. It must not use the map.
  template <typename Visitor>
  void ForEach(Visitor visit) const {
    const SharedLock reading(lock_);
    for (const auto& [key, entry] : entries_) visit(key, entry);
  }

 private:
  mutable SlimLock lock_;
  std::map<Key, Entry, std::less<>> entries_;
};

}  // namespace quorvanta
