// A statistical check of RSRandom. Any thread may call.
#pragma once

#include <cstdint>
#include <span>

namespace quorvanta {

class ZarnLibClient;

inline constexpr int kRandomSelfTestMode = 1;

// In the flags: the bits that hold the thoroughness, and the one that counts a stuck bit that is
// not there. At a thoroughness below 20 so few numbers are drawn that a sound generator fails too,
// about one time in five.
inline constexpr uint32_t kSelfTestThoroughness = 0x7F;
inline constexpr uint32_t kSelfTestForceFault = 1 << 24;

// True when it found a fault, and embedded a report in the client's request. Any other mode than
// kRandomSelfTestMode does nothing.
bool RSRandom_SelfTest(int mode, uint32_t flags, ZarnLibClient& client);

struct RandomBitFaults {
  int stuck = 0;
  int skewed = 0;  // The stuck ones too.
  int skewed_pairs = 0;

  bool operator==(const RandomBitFaults&) const = default;
};

RandomBitFaults FindRandomBitFaults(std::span<const uint32_t> draws);

}  // namespace quorvanta
