#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/packet/wire_format.h"

namespace quorvanta {

// Finds embedded packets by number. It remembers those it has passed, so asking for all packets of
// one verb, in any order, walks the fields once. Belongs to one thread.
class SubPacketIndex {
 public:
  // The n-th packet with that verb (any verb when it is empty), counting from 0. `fields` must be
  // the same bytes in every call until Clear.
  std::optional<ZarnPacket> Find(ByteSpan fields, std::string_view verb, size_t n);

  void Clear();

 private:
  struct Place {
    size_t offset;
    size_t size;
  };

  std::string verb_;
  std::vector<Place> found_;
  size_t walked_ = 0;
};

}  // namespace quorvanta
