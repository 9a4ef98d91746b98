// The two calls of the system that the files under the race tests make themselves, as this machine
// has them. Anything else that a file asks of Windows does not build here, which keeps it out.
#pragma once

#include <chrono>
#include <thread>

inline int SwitchToThread() {
  std::this_thread::yield();
  return 1;
}

inline unsigned long long GetTickCount64() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
}
