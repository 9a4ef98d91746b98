#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorvanta {

// The last 32 points that a client's requests have passed. A local agent is shown them, and its
// bypass rules may ask for one. No point is 0.
struct FlowMarkers {
  void Add(uint32_t point) { ring[count++ % ring.size()] = point; }
  bool Contains(uint32_t point) const { return std::ranges::find(ring, point) != ring.end(); }

  uint32_t count = 0;
  std::array<uint32_t, 32> ring{};
};

}  // namespace quorvanta
