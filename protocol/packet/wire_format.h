// The one message format of the data protocol. A packet is a four-character verb, its whole length
// as 32 bits, and fields back to back. A field is a type byte, an id and a value. All integers are
// little-endian; texts are counted and have no terminator.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/containers/byte_reader.h"

namespace quorvanta {

// A view of one packet from its verb on, as opposed to its fields alone. It has not been checked.
using ZarnPacket = ByteSpan;

inline constexpr size_t kVerbSize = 4;
inline constexpr size_t kPacketHeaderSize = kVerbSize + sizeof(uint32_t);

// Packets, groups and named lists that lie deeper inside each other count as damage, so that code
// may recurse over them.
inline constexpr int kMaxPacketNesting = 64;

inline constexpr std::string_view kErrorVerb = "QERR";
inline constexpr std::string_view kArrayVerb = "ARAY";
inline constexpr std::string_view kDataSetVerb = "DATS";
inline constexpr std::string_view kLoginVerb = "LGIN";
inline constexpr std::string_view kScrambledVerb = "SCRB";

// Also the answer by which a server says that it speaks that level.
inline constexpr std::string_view kLevelThreeGreeting = "ZARC";

// What a field means is agreed per verb.
using FieldId = uint32_t;

// The ids under which fields without one of their own are reported.
inline constexpr FieldId kNoFieldId = 0;
inline constexpr FieldId kEmbeddedPacketId = 0xFFFFFFFF;
inline constexpr FieldId kWrappedFieldId = 0xFFFFFFFD;

// Every capital letter is a type, whose value takes as many bytes as the letter lies behind 'A'.
// Only those with a meaning are named.
enum class FieldType : char {
  Null = 'A',
  Byte = 'B',
  UInt16 = 'C',
  UInt24 = 'D',
  Int32 = 'E',
  Money = 'I',
  Bytes12 = 'M',
  Guid = 'Q',
  Text = 's',
  ShortText = 't',  // Reported as Text.
  Raw = 'r',
  Int64 = 'e',
  Double = 'i',
  PackedDate = '.',
  DateTime = 'y',
  Fixed4 = '0',
  Fixed8 = '1',
  Fixed16 = '2',
  Fixed32 = '8',
  Typed = 'j',    // The id lies inside the value.
  Decimal = '#',  // Here too.
  Group = '!',
  Packet = '+',
  NamedList = '*',
  Wrapper = '$',
  Marker = '-',
};

// Set in a type byte, it widens the id to 32 bits; in a typed value or a name entry, the length.
inline constexpr uint8_t kLongFormBit = 0x80;

constexpr bool HasLongForm(FieldType type) {
  const char letter = static_cast<char>(type);
  return (letter >= 'A' && letter <= 'Z') ||
         std::string_view("strei.yj").find(letter) != std::string_view::npos;
}

// A group's length counts its id and itself.
inline constexpr uint32_t kGroupOverhead = sizeof(FieldId) + sizeof(uint32_t);

// The first byte of an entry of a named list. Any byte but the first of these begins a name.
inline constexpr uint8_t kValueEntry = 1;
inline constexpr uint8_t kNameEntry = 2;

using Guid = std::array<uint8_t, 16>;
using Fixed32 = std::array<uint8_t, 32>;

// The parts of the packet that `bytes` begin with. Each is cut to the bytes that are there.
inline std::string_view VerbOf(ByteSpan bytes) { return AsText(bytes).substr(0, kVerbSize); }

inline ByteSpan FieldsOf(ByteSpan bytes) {
  return bytes.subspan(std::min(kPacketHeaderSize, bytes.size()));
}

// What the packet claims its length to be.
inline std::optional<uint32_t> LengthWordOf(ByteSpan bytes) {
  ByteReader reader(bytes);
  return reader.Take(kVerbSize) ? reader.Read<uint32_t>() : std::nullopt;
}

// The next packet; nothing when its length is impossible or more than is left.
inline std::optional<ZarnPacket> TakePacket(ByteReader& reader) {
  const std::optional<uint32_t> length = LengthWordOf(reader.Rest());
  return length && *length >= kPacketHeaderSize ? reader.Take(*length) : std::nullopt;
}

}  // namespace quorvanta
