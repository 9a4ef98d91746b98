#include "protocol/client/client_decoder.h"

namespace quorvanta {

ZarnLibClientDecoder::ZarnLibClientDecoder(const ZarnLibClient* packet)
    : unread_(packet ? FieldsOf(packet->GetTxBuffer()) : ByteSpan()) {}

bool ZarnLibClientDecoder::NextField() {
  std::optional<ZarnField> next;
  do {
    next = ZarnLibDecoder_NextField(unread_);
  } while (next && next->type == FieldType::Marker);

  field_ = next.value_or(ZarnField{});
  record_.Reset();
  if (!field_.list_entries.empty()) {
    ZarnLibDecoder_CopyNamedList(field_, record_);
  } else if (IsEmbeddedPacket(field_)) {
    record_.AttachTxBuffer(field_.data, Attach::Reference);
  }
  return next.has_value();
}

}  // namespace quorvanta
