/*
 * A recursive walk that accepts bytes when the outer length word equals their count and each
 * embedded packet or group decodes to its end, down to the nesting limit.
 */
#include "protocol/packet/packet_validity.h"

#include "protocol/packet/field_walker.h"

namespace quorvanta {
namespace {

// A packet's own fields must all carry data. A group may also hold markers.
bool AreWellFormed(ByteSpan fields, FieldType container, int depth) {
  if (depth > kMaxPacketNesting) return false;
  for (ByteReader rest(fields); !rest.AtEnd();) {
    const std::optional<ZarnField> field = ZarnLibDecoder_NextField(rest);
    if (!field || (!field->HasData() && container == FieldType::Packet)) return false;

    const bool is_packet = field->type == FieldType::Packet;
    if (!is_packet && field->type != FieldType::Group) continue;
    const ByteSpan inner = is_packet ? FieldsOf(field->data) : field->data;
    if (!AreWellFormed(inner, field->type, depth + 1)) return false;
  }
  return true;
}

}  // namespace

bool IsWellFormedPacket(ByteSpan bytes) {
  // A header cut short has no length word, and an empty optional equals no size, so fewer than
  // eight bytes fail here.
  return LengthWordOf(bytes) == bytes.size() &&
         AreWellFormed(FieldsOf(bytes), FieldType::Packet, 0);
}

}  // namespace quorvanta
