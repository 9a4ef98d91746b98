#pragma once

#include <cstdint>

namespace quorvanta {

// What the library assumes about the machine that it runs on. Any thread may call.
class RSPlatform {
 public:
  constexpr bool NeedsFences() const { return fence_threshold_ != kNeverFence; }

  // What the environment says, and 0 when it is silent.
  static int GetCpuCount();

 private:
  static constexpr uint32_t kNeverFence = 0xFFFFFFFF;

  uint32_t fence_threshold_ = 0x7FFFFFFF;
};

inline constexpr RSPlatform kPlatform;

}  // namespace quorvanta
