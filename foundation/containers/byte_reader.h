#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace quorvanta {

using ByteSpan = std::span<const uint8_t>;

inline ByteSpan AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A number as it goes on the wire. The view of a temporary lasts to the end of the statement.
template <typename Number>
ByteSpan BytesOf(const Number& number) {
  static_assert(std::is_arithmetic_v<Number> || std::is_enum_v<Number>);
  return {reinterpret_cast<const uint8_t*>(&number), sizeof number};
}

// Reads little-endian values from bytes that came from outside. Never reads past them: a read that
// does not fit gives nothing and takes nothing. Belongs to one thread.
class ByteReader {
 public:
  explicit ByteReader(ByteSpan bytes) : rest_(bytes) {}

  ByteSpan Rest() const { return rest_; }
  bool AtEnd() const { return rest_.empty(); }

  // The next `count` bytes.
  std::optional<ByteSpan> Take(size_t count) {
    if (count > rest_.size()) return std::nullopt;
    const ByteSpan taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }

  // The next integer or floating-point number.
  template <typename Number>
  std::optional<Number> Read() {
    static_assert(std::is_arithmetic_v<Number> && std::endian::native == std::endian::little);
    const std::optional<ByteSpan> bytes = Take(sizeof(Number));
    if (!bytes) return std::nullopt;
    Number number;
    std::memcpy(&number, bytes->data(), sizeof number);
    return number;
  }

  // A length of the given width, then that many bytes.
  template <typename Length>
  std::optional<ByteSpan> TakeCounted() {
    static_assert(std::is_unsigned_v<Length>);
    ByteReader ahead = *this;
    const std::optional<Length> length = ahead.Read<Length>();
    const std::optional<ByteSpan> bytes = length ? ahead.Take(*length) : std::nullopt;
    if (bytes) *this = ahead;
    return bytes;
  }

 private:
  ByteSpan rest_;
};

}  // namespace quorvanta
