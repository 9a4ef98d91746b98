// Byte texts read sixteen bytes at a time, for the work that every worksheet call does on its
// arguments and answers. Wine's strlen and memchr read one byte at a time.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvanta {

// The text before its terminating zero. Each load is aligned, so it lies in a page that holds at
// least one byte of the text: the bytes around the text that it reads can never fault, and are
// not used.
[[gnu::no_sanitize_address]] inline std::string_view TextBeforeZero(const char* text) {
  constexpr uintptr_t kBlock = sizeof(__m128i);
  const uintptr_t address = reinterpret_cast<uintptr_t>(text);
  const auto* block = reinterpret_cast<const __m128i*>(address & ~(kBlock - 1));
  const auto zeros_in = [zero = _mm_setzero_si128()](const __m128i* at) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(at), zero)));
  };
  // The bytes of the first block that lie before the text do not count.
  uint32_t zeros = zeros_in(block) & (~uint32_t{0} << (address % kBlock));
  while (zeros == 0) zeros = zeros_in(++block);
  return {text, reinterpret_cast<const char*>(block) + std::countr_zero(zeros)};
}

// Writes the bytes as UTF-16 units of the same value, up to the first zero byte or the end, and
// returns how many it wrote. It reads only the bytes given.
inline size_t WidenBeforeZero(std::string_view bytes, wchar_t* out) {
  static_assert(sizeof(wchar_t) == 2, "a UTF-16 unit is what Windows calls wchar_t");
  constexpr size_t kBlock = sizeof(__m128i);
  const __m128i zero = _mm_setzero_si128();
  size_t done = 0;
  for (; done + kBlock <= bytes.size(); done += kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + done));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + kBlock / 2),
                     _mm_unpackhi_epi8(block, zero));
  }
  for (; done < bytes.size() && bytes[done] != '\0'; ++done) {
    out[done] = static_cast<unsigned char>(bytes[done]);
  }
  return done;
}

}  // namespace quorvanta
