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
//
// The constructor is never inlined, so that the function that holds the object costs its callers
// a test of a flag, with none of the building in their way.
template <typename T>
class Immortal {
 public:
  template <typename... Args>
  [[gnu::noinline, gnu::cold]] explicit Immortal(Args&&... args)
      : object_(new (storage_) T(std::forward<Args>(args)...)) {}
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }

 private:
  alignas(T) std::byte storage_[sizeof(T)];
  T* const object_;
};

}  // namespace quorvanta
