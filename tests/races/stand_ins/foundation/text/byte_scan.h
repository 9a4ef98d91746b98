// The scans of byte texts, as the race tests build them for this machine: a byte at a time, and
// into wchar_t of any width. The product's read sixteen bytes at a time into UTF-16 units.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvanta {

inline std::string_view TextBeforeZero(const char* text) { return text; }

inline size_t WidenBeforeZero(std::string_view bytes, wchar_t* out) {
  size_t done = 0;
  for (; done < bytes.size() && bytes[done] != '\0'; ++done) {
    out[done] = static_cast<unsigned char>(bytes[done]);
  }
  return done;
}

}  // namespace quorvanta
