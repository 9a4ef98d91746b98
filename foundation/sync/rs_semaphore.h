#pragma once

#include <utility>

#include "foundation/system/clock.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta {

// A semaphore of the system. One that could not be made fails every wait. Any thread may call.
class RSSemaphore {
 public:
  // A name shares it with other processes.
  RSSemaphore(int initial_count, int maximum_count, const char* name = nullptr)
      : handle_(CreateSemaphoreA(nullptr, initial_count, maximum_count, name)) {}

  // Take one count. False when there was none to be had.
  [[nodiscard]] bool Wait() { return WaitWithTimeout(INFINITE); }
  [[nodiscard]] bool Wait(Milliseconds limit) { return WaitWithTimeout(ToTimeout(limit)); }

  void Release() {
    if (handle_) ReleaseSemaphore(handle_.Get(), 1, nullptr);
  }

 private:
  bool WaitWithTimeout(DWORD timeout) {
    return WaitForSingleObject(handle_.Get(), timeout) == WAIT_OBJECT_0;
  }

  // Other modules reach a semaphore through the slot table and expect just this.
  KernelHandle handle_;
};

// Holds one count of a semaphore for a scope. Belongs to one thread.
class [[nodiscard]] RSSemaphoreLock {
 public:
  enum class Take { Later, Now };

  // Take::Now waits as long as it takes.
  RSSemaphoreLock(RSSemaphore& semaphore, Take take)
      : semaphore_(semaphore), held_(take == Take::Now && semaphore.Wait()) {}

  RSSemaphoreLock(const RSSemaphoreLock&) = delete;
  RSSemaphoreLock& operator=(const RSSemaphoreLock&) = delete;
  ~RSSemaphoreLock() { Release(); }

  // True when a count is held afterwards. It never takes a second one.
  bool Wait(Milliseconds limit) { return held_ = held_ || semaphore_.Wait(limit); }

  void Release() {
    if (std::exchange(held_, false)) semaphore_.Release();
  }

  bool IsHeld() const { return held_; }

 private:
  RSSemaphore& semaphore_;
  bool held_;
};

}  // namespace quorvanta
