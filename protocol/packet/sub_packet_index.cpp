/*
 * A cursor over a run of fields that records the offset and size of each embedded packet with the
 * current verb, so a later call resumes where the last one stopped.
 */
#include "protocol/packet/sub_packet_index.h"

#include "protocol/packet/field_walker.h"

namespace quorvanta {

std::optional<ZarnPacket> SubPacketIndex::Find(ByteSpan fields, std::string_view verb, size_t n) {
  if (verb != verb_) {
    Clear();
    verb_ = verb;
  }
  for (ByteReader rest(fields.subspan(walked_)); found_.size() <= n;) {
    const std::optional<ZarnField> field = ZarnLibDecoder_NextField(rest);
    if (!field) return std::nullopt;
    if (IsEmbeddedPacket(*field, verb)) {
      const auto offset = static_cast<size_t>(field->data.data() - fields.data());
      found_.push_back({offset, field->data.size()});
    }
    // Also moves past fields that do not match, so the next call does not decode them again.
    walked_ = fields.size() - rest.Rest().size();
  }
  return fields.subspan(found_[n].offset, found_[n].size);
}

void SubPacketIndex::Clear() {
  found_.clear();
  walked_ = 0;
}

}  // namespace quorvanta
