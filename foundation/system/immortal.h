#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace quorvanta {

// A process-wide object that is never destroyed. Windows ends our threads wherever they are before
// it runs destructors at exit, so a destructor could wait for a lock that nobody will release.
//
//   Registry& TheRegistry() {
//     static Immortal<Registry> registry;
//     return *registry;
//   }
template <typename T>
class Immortal {
 public:
  template <typename... Args>
  explicit Immortal(Args&&... args) : object_(new (storage_) T(std::forward<Args>(args)...)) {}
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }

 private:
  alignas(T) std::byte storage_[sizeof(T)];
  T* const object_;
};

}  // namespace quorvanta
