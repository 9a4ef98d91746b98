// Packets written out by hand, so that no test of the readers depends on the writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/containers/byte_reader.h"

namespace quorvanta::test {

// Pairs of hexadecimal digits and texts in single quotes, spaced at will: "'E' 07 2a000000".
inline std::string Wire(std::string_view listing) {
  std::string bytes;
  for (size_t at = 0; at < listing.size(); ++at) {
    if (listing[at] == '\'') {
      const size_t end = listing.find('\'', at + 1);
      bytes += listing.substr(at + 1, end - at - 1);
      at = end;
    } else if (listing[at] != ' ') {
      bytes += static_cast<char>(std::stoi(std::string(listing.substr(at++, 2)), nullptr, 16));
    }
  }
  return bytes;
}

inline std::string WireWord(size_t word) {
  return std::string(AsText(BytesOf(static_cast<uint32_t>(word))));
}

inline std::string WirePacket(std::string_view verb, const std::string& fields) {
  return std::string(verb) + WireWord(8 + fields.size()) + fields;
}

// An embedded column block. `values` are in the compact coding.
inline std::string WireColumn(std::string_view name, size_t rows, const std::string& values) {
  return "+" + WirePacket("DATC", Wire("'E' 07") + WireWord(rows) + Wire("'s' 14") +
                                      WireWord(name.size()) + std::string(name) + Wire("'s' 09") +
                                      WireWord(values.size()) + values);
}

}  // namespace quorvanta::test
